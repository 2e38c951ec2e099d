#include "DefaultPage.h"

#include <QDebug>
#include <QFile>

DefaultPage *DefaultPage::instance()
{
    static DefaultPage *page = nullptr;
    if (!page)
        page = new DefaultPage;
    return page;
}

QVariant DefaultPage::getVersion()
{
    QString version;
    QFile file(QStringLiteral(":/resources/VERSION"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        version = QString::fromUtf8(file.readLine());
    qDebug() << version;
    return QVariant(version);
}
