#ifndef TORVALINECONFIGURATION_H
#define TORVALINECONFIGURATION_H

#include "core/ConfigurationRecords.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

// The simulator's configuration file "settings.xml" in memory: the kinds of
// web app, their platforms with user agents, runtime versions, resolutions,
// skins and devices, the script-library APIs and the download links. It is
// loaded once at start-up and answers lookups afterwards; a lookup that
// matches nothing gives an empty text, an empty list or false.
class TorvalineConfiguration
{
    Q_DECLARE_TR_FUNCTIONS(TorvalineConfiguration)

public:
    TorvalineConfiguration() = default;
    TorvalineConfiguration(const TorvalineConfiguration &) = delete;
    TorvalineConfiguration &operator=(const TorvalineConfiguration &) = delete;

    // The largest file load() reads; the shipped one is a few kilobytes.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    static TorvalineConfiguration *instance();

    void setFileName(const QString &path);
    // Reads the file, a regular file of at most MaxFileBytes; on failure
    // errorText() says why. A second load adds to what the first one read.
    bool load();
    QString errorText() const;

    std::optional<WidgetTypeConfig> widgetType(const QString &type) const;
    QStringList platforms(const QString &type) const;
    QStringList versions(const QString &type, const QString &platform) const;
    QStringList resolutions(const QString &type, const QString &platform, const QString &version) const;
    QString skinFile(const QString &type, const QString &platform, const QString &version,
                     const QString &resolution) const;
    // The skin of a phone of that kind: a version may offer one resolution
    // for a touch and a non-touch phone; the option whose touch flag fits
    // wins. A version the platform does not list answers for its first one.
    QString deviceSkinFile(const QString &type, const QString &platform, const QString &version,
                           const QString &resolution, bool touchDevice) const;
    bool isControlTabDisabled(const QString &type, const QString &platform, const QString &version,
                              const QString &tabName) const;
    QString userAgent(const QString &type, const QString &platform) const;
    bool isApiSupported(const QString &version, const QString &apiName) const;
    QString updateLink(const QString &os) const;
    QString downloadPage(const QString &os) const;
    // A platform name or version label as the user sees it.
    QString displayName(const QString &name) const;

private:
    bool parse();
    // Reads the next token; false at the end of the input, on a reader error
    // or at the end tag of the element named endName.
    bool readWithin(const QString &endName);
    bool isStartOf(const QString &name) const;
    QString attribute(const QString &name) const;
    bool flag(const QString &name) const;
    bool readWidget();
    bool readPlatform(WidgetTypeConfig &widget);
    RuntimeVersionConfig readVersion();
    void readScripts(RuntimeVersionConfig &version);
    void readResolutions(RuntimeVersionConfig &version);
    void readPlim();
    void readWeblinks();
    const PlatformConfig *findPlatform(const QString &type, const QString &platform) const;
    const RuntimeVersionConfig *findVersion(const QString &type, const QString &platform,
                                            const QString &version) const;

    QXmlStreamReader m_reader;
    QList<WidgetTypeConfig> m_widgetTypes;
    QString m_fileName;
    QMap<QString, QString> m_updateLinks;
    QMap<QString, QString> m_downloadPages;
    QMap<QString, QString> m_displayNames;
    QString m_errorText;
    QList<PlimApiVersion> m_plimApiVersions;
};

#endif // TORVALINECONFIGURATION_H
