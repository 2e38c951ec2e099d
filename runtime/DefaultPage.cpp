/*
 * One shared page object, created on first use and kept until the program ends, reads the first
 * line of an embedded resource afresh at each version request.
 */
#include "runtime/DefaultPage.h"

#include "core/Diagnostics.h"
#include "core/Log.h"

#include <QFile>

DefaultPage *DefaultPage::instance()
{
    static DefaultPage *page = nullptr;
    if (!page)
        page = new DefaultPage;
    return page;
}

DefaultPage::DefaultPage()
{
    WriteLog(4, "DefaultPage", "Constructing..\n");
}

QVariant DefaultPage::getVersion()
{
    QString version;
    QFile file(QStringLiteral(":/resources/VERSION"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        version = QString::fromUtf8(file.readLine());
    qCDebug(lcRuntime) << version;
    return QVariant(version);
}
