/*
 * Pulls facts out of widget configuration files with a forward-only XML pass. The three functions
 * that take a path share openConfig(), which loads the bounded file into memory, and
 * reportDamage(), which tells broken markup from text that merely ends early; isWidgetConfig()
 * works on bytes already at hand and is stricter, refusing both. Nothing is kept between calls.
 * The loops run until atEnd(), which also becomes true on an error, so damage ends a pass without
 * a check of its own.
 */
#include "runtime/WebAppConfigReader.h"

#include "core/Diagnostics.h"
#include "core/FileHelpers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

namespace {

// The order is the position of each text in the info list, so a key added in the middle shifts
// what readers of later positions get. Each name must match a key that readProperties() puts into
// its hash; one that does not yields an empty text.
const char *const kInfoKeys[] = {
    "name", "id", "version", "viewmodes", "icon", "content", "feature", "author",
    "authoremail", "authorhref", "license", "description", "shortname", "height", "width",
};

void setProblem(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
}

// The whole of a config.xml, read as text, in a buffer the XML reader takes;
// false when it is no regular file of a bounded size.
bool openConfig(const QString &path, QByteArray *bytes, QBuffer *buffer, QString *problem)
{
    const RegularFileError error = readRegularFileChecked(path, WebAppConfigReader::MaxConfigBytes, bytes);
    if (error != RegularFileError::None) {
        const QString text = regularFileErrorText(error, path, WebAppConfigReader::MaxConfigBytes);
        qCWarning(lcRuntime, "%s", qPrintable(text));
        setProblem(problem, text);
        return false;
    }
    // The buffer reads the caller's array in place rather than a copy, so the array has to outlive
    // the buffer; the callers declare it first, so it is destroyed last.
    buffer->setBuffer(bytes);
    return buffer->open(QIODevice::ReadOnly | QIODevice::Text);
}

// True when the reader stopped on damage rather than at the end of the text;
// running out of text is not damage.
bool reportDamage(const QXmlStreamReader &reader, const QString &path, QString *problem = nullptr)
{
    if (!reader.hasError() || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return false;
    qCWarning(lcRuntime, "%s",
              qPrintable(QStringLiteral("XML ERROR:%1: %2").arg(reader.lineNumber()).arg(reader.errorString())));
    setProblem(problem, QCoreApplication::translate("WebAppConfigReader", "%1, line %2: %3")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(reader.lineNumber())
                            .arg(reader.errorString()));
    return true;
}

// Keeps a text on one line: each break becomes a backslash and an "n", so "a" and "b" with a line
// feed between them give four characters.
QString escapedLineBreaks(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

// Applies the name language rule: a name in the widget's own language (or in
// none) wins over the fallback, which only an empty "xml:lang" can give.
class NamePicker
{
public:
    void setDefaultLanguage(const QString &language) { m_defaultLanguage = language; }

    // Within each rank the first non-empty text stays. With "en" as the widget's language, "Uhr"
    // marked "de" is dropped, "Clock" marked "EN" becomes the name, and a text with an empty
    // language waits as the fallback.
    void offer(bool hasLanguage, const QString &language, const QString &text)
    {
        if (!hasLanguage || language.compare(m_defaultLanguage, Qt::CaseInsensitive) == 0) {
            if (m_name.isEmpty())
                m_name = text;
        } else if (m_fallback.isEmpty() && language.isEmpty()) {
            m_fallback = text;
        }
    }

    QString name() const { return m_name.isEmpty() ? m_fallback : m_name; }

private:
    QString m_defaultLanguage;
    QString m_name;
    QString m_fallback;
};

} // namespace

WebAppProperties WebAppConfigReader::readProperties(const QString &path)
{
    WebAppProperties properties;
    QByteArray bytes;
    QBuffer file;
    if (!openConfig(path, &bytes, &file, nullptr))
        return properties;

    // A repeated element overwrites the earlier value, so the last icon or author counts; names go
    // through the picker instead.
    QHash<QString, QString> values;
    NamePicker names;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef element = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        const auto attribute = [&attributes](const char *name) {
            return attributes.value(QLatin1String(name)).toString();
        };

        if (element == QLatin1String("widget")) {
            for (const char *key : {"id", "version", "viewmodes", "height", "width"})
                values.insert(QLatin1String(key), attribute(key));
            // Looked up with its prefix, as written in the file. The root comes before the names,
            // so the language is known when they are offered.
            names.setDefaultLanguage(attribute("xml:lang"));
        } else if (element == QLatin1String("name")) {
            values.insert(QStringLiteral("shortname"), attribute("short"));
            const bool hasLanguage = attributes.hasAttribute(QLatin1String("xml:lang"));
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            // A text cut off by damage is not taken over.
            if (!reader.hasError())
                names.offer(hasLanguage, attribute("xml:lang"), text);
        } else if (element == QLatin1String("icon") || element == QLatin1String("content")) {
            values.insert(element.toString(), attribute("src"));
        } else if (element == QLatin1String("feature")) {
            // The info list has room for one feature and ends up with the last; featureNames keeps
            // them all.
            values.insert(QStringLiteral("feature"), attribute("name"));
            properties.featureNames.append(attribute("name"));
        } else if (element == QLatin1String("preference")) {
            properties.preferences.insert(attribute("name"), attribute("value"));
        } else if (element == QLatin1String("author")) {
            values.insert(QStringLiteral("authoremail"), attribute("email"));
            values.insert(QStringLiteral("authorhref"), attribute("href"));
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!reader.hasError())
                values.insert(QStringLiteral("author"), escapedLineBreaks(text));
        } else if (element == QLatin1String("license") || element == QLatin1String("description")) {
            // Copied before reading on, because element only refers to the reader's own string,
            // which the next token replaces.
            const QString key = element.toString();
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!reader.hasError())
                values.insert(key, escapedLineBreaks(text));
        }
    }
    reportDamage(reader, path);
    file.close();

    // Chosen only now, since a later name may still beat the fallback.
    values.insert(QStringLiteral("name"), names.name());
    for (const char *key : kInfoKeys)
        properties.info.append(values.value(QLatin1String(key)));
    return properties;
}

WebAppConfigReader::FeatureScan WebAppConfigReader::scanPlatformFeature(
    const QString &path, const QString &featureUri, QString *featureName, QString *problem)
{
    QByteArray bytes;
    QBuffer file;
    if (!openConfig(path, &bytes, &file, problem))
        return FeatureScan::Failed;

    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement
            || reader.name() != QLatin1String("feature"))
            continue;
        const QString name = reader.attributes().value(QLatin1String("name")).toString();
        qCDebug(lcRuntime) << name;
        if (name.contains(featureUri)) {
            *featureName = name;
            return FeatureScan::Declared;
        }
    }
    // Damage counts only when no matching feature came before it; a text that just ends early
    // counts as not declared.
    return reportDamage(reader, path, problem) ? FeatureScan::Failed : FeatureScan::NotDeclared;
}

bool WebAppConfigReader::readContentSource(const QString &path, QString *startFile, QString *problem)
{
    startFile->clear();
    QByteArray bytes;
    QBuffer file;
    if (!openConfig(path, &bytes, &file, problem))
        return false;

    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        // There is no stop at the first match: a later element overwrites the value, even with an
        // empty one, which makes the result false.
        if (reader.readNext() == QXmlStreamReader::StartElement
            && reader.name() == QLatin1String("content"))
            *startFile = reader.attributes().value(QLatin1String("src")).toString();
    }
    // The result rests on the start file alone: with damage after a content element the function
    // returns true and problem is filled as well.
    reportDamage(reader, path, problem);
    return !startFile->isEmpty();
}

bool WebAppConfigReader::isWidgetConfig(const QByteArray &bytes, QString *problem)
{
    if (bytes.isEmpty()) {
        setProblem(problem, QCoreApplication::translate("WebAppConfigReader", "The answer is empty."));
        return false;
    }
    QXmlStreamReader reader(bytes);
    bool rootSeen = false;
    while (!reader.atEnd()) {
        // After the root the loop only reads on, so that damage further down still shows.
        if (reader.readNext() != QXmlStreamReader::StartElement || rootSeen)
            continue;
        rootSeen = true;
        if (reader.name() != QLatin1String("widget")) {
            setProblem(problem, QCoreApplication::translate("WebAppConfigReader",
                                                            "It is no widget configuration: its root is \"%1\".")
                                    .arg(reader.name().left(40).toString()));
            return false;
        }
    }
    // Running out of text counts as an error here, unlike in reportDamage(): an answer cut off
    // before its root closes is refused.
    if (reader.hasError()) {
        setProblem(problem, QCoreApplication::translate("WebAppConfigReader", "It is no widget configuration: "
                                                                              "line %1: %2")
                                .arg(reader.lineNumber())
                                .arg(reader.errorString()));
        return false;
    }
    return true;
}
