#include "runtime/StartFileChoice.h"

#include "runtime/WebAppConfigReader.h"

#include "core/PathInside.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QWebPage>
#include <QWebSettings>

namespace {

// Whether the browser shows a file of type. The engine knows its types for
// the process, plugins' when they are on: a page built only to ask would cost
// as much as the question, so each list is asked for once.
bool isShowable(const QString &type)
{
    static QHash<bool, QSet<QString>> showable;
    const bool plugins = QWebSettings::globalSettings()->testAttribute(QWebSettings::PluginsEnabled);
    auto types = showable.find(plugins);
    if (types == showable.end()) {
        QSet<QString> lowered;
        for (const QString &known : QWebPage().supportedContentTypes())
            lowered.insert(known.toLower());
        types = showable.insert(plugins, lowered);
    }
    return types->contains(type.toLower());
}

} // namespace

StartFileChoice::StartFileChoice(const QString &folder)
{
    const QDir root(folder);
    QString named;
    QString readProblem;
    WebAppConfigReader::readContentSource(root.filePath(QStringLiteral("config.xml")), &named, &readProblem);
    m_named = QDir::cleanPath(named);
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

QStringList StartFileChoice::candidates() const
{
    return m_named.isEmpty() ? defaultStartFiles() : QStringList{m_named} + defaultStartFiles();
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
    if (!isShowable(type))
        return tr("The start file \"%1\" that config.xml names is a file of type %2, which the phone's browser "
                  "cannot show.")
            .arg(file, type);
    return QString();
}
