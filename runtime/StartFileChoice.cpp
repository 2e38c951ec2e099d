#include "runtime/StartFileChoice.h"

#include "runtime/WebAppConfigReader.h"

#include "core/PathInside.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebPage>

StartFileChoice::StartFileChoice(const QString &folder)
{
    const QDir root(folder);
    QString named;
    QString readProblem;
    WebAppConfigReader::readContentSource(root.filePath(QStringLiteral("config.xml")), &named, &readProblem);
    const QString namedProblem = named.isEmpty() ? QString() : unusable(root, named);
    if (!named.isEmpty() && namedProblem.isEmpty()) {
        m_file = named;
        return;
    }
    for (const QString &file : defaultStartFiles()) {
        if (QFileInfo(root.filePath(file)).isFile()) {
            m_file = file;
            m_passedOver = namedProblem;
            return;
        }
    }
    const QString defaults = defaultStartFiles().join(QStringLiteral(", "));
    if (!namedProblem.isEmpty())
        m_problem = namedProblem + QLatin1Char(' ')
                    + tr("No default start file (%1) is there to start with instead.").arg(defaults);
    else if (!readProblem.isEmpty())
        m_problem = readProblem;
    else
        m_problem = tr("config.xml names no start file (no content element with a src), and the app has none of %1.")
                        .arg(defaults);
}

const QStringList &StartFileChoice::defaultStartFiles()
{
    static const QStringList files{QStringLiteral("index.htm"), QStringLiteral("index.html"),
                                   QStringLiteral("index.svg"), QStringLiteral("index.xhtml"),
                                   QStringLiteral("index.xht")};
    return files;
}

QString StartFileChoice::unusable(const QDir &root, const QString &file)
{
    // The page is loaded from the install folder and from nowhere else.
    const QString folder = root.absolutePath() + QLatin1Char('/');
    if (!isPathInsideFolder(folder + file, folder))
        return tr("The start file \"%1\" that config.xml names lies outside the app.").arg(file);
    if (!QFileInfo(QDir::cleanPath(folder + file)).isFile())
        return tr("The start file \"%1\" that config.xml names is not in the app.").arg(file);
    // The browser takes a local file's type from its name, whatever type
    // config.xml declares, and shows no page for a type it cannot show.
    const QString type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name();
    if (!QWebPage().supportsContentType(type))
        return tr("The start file \"%1\" that config.xml names is a file of type %2, which the phone's browser "
                  "cannot show.")
            .arg(file, type);
    return QString();
}
