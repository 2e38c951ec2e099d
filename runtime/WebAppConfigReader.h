#ifndef WEBAPPCONFIGREADER_H
#define WEBAPPCONFIGREADER_H

#include <QMap>
#include <QString>
#include <QStringList>

// What a web app's "config.xml" says about it.
struct WebAppProperties {
    // The 15 texts of the current web app's info list (name, id, version,
    // viewmodes, icon, content, feature, author, authoremail, authorhref,
    // license, description, shortname, height, width); empty when the file
    // could not be opened.
    QStringList info;
    QMap<QString, QString> preferences;
    // The "name" of every feature element read, in document order.
    QStringList featureNames;
};

// Reads "config.xml" files (W3C widget packaging) with a streaming reader.
// Elements are matched by local name wherever they stand; a damaged file
// keeps what was read before the damage, and the damage is reported on the
// warning channel as "XML ERROR:" with its line number. A text element
// keeps the text of the elements inside it (W3C widget packaging lets
// `span` mark a run's direction in a name or a description). Only a regular file
// of at most MaxConfigBytes is read, opened without blocking; anything else
// counts as a file that cannot be opened. Where a function takes `problem`,
// it receives a sentence for the user naming the file and what is wrong
// (the line and the parser's text for damage), or stays as it was.
class WebAppConfigReader
{
public:
    enum class FeatureScan { Failed, NotDeclared, Declared };

    static constexpr qint64 MaxConfigBytes = 1024 * 1024;

    static WebAppProperties readProperties(const QString &path);

    // Looks for a feature whose name contains featureUri (exact case) and stops
    // at the first one, handing its name back. Failed when the file cannot be
    // opened or is damaged before such a feature.
    static FeatureScan scanPlatformFeature(const QString &path, const QString &featureUri,
                                           QString *featureName, QString *problem = nullptr);

    // Whether bytes are a whole widget configuration: a document whose root
    // is a "widget" element and that parses to its end. `problem` says
    // what is wrong.
    static bool isWidgetConfig(const QByteArray &bytes, QString *problem);

    // The "src" of the last content element; false when there is none or the
    // file cannot be opened.
    static bool readContentSource(const QString &path, QString *startFile, QString *problem = nullptr);
};

#endif // WEBAPPCONFIGREADER_H
