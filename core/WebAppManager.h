#ifndef WEBAPPMANAGER_H
#define WEBAPPMANAGER_H

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The current web app: everything the simulator knows about the app that is
// shown (where it is installed, what its "config.xml" says, which device it
// runs on). The web-app manager of the runtime derives from it and adds the
// behaviour (opening, installing, watching); the device engine and the
// profile helpers only need this model and reach it through current().
class WebAppManager : public QObject
{
    Q_OBJECT

public:
    // Order of the values of the app's "config.xml" in webAppInfo().
    enum WebAppInfoIndex {
        InfoName = 0,
        InfoId,
        InfoVersion,
        InfoViewModes,
        InfoIcon,
        InfoContent,
        InfoFeature,
        InfoAuthor,
        InfoAuthorEmail,
        InfoAuthorHref,
        InfoLicense,
        InfoDescription,
        InfoShortName,
        InfoHeight,
        InfoWidth,
        InfoCount
    };

    explicit WebAppManager(QObject *parent = nullptr);
    ~WebAppManager() override;

    // The one registered model: the last one constructed that still lives.
    static WebAppManager *current();

    QString installFolder() const;
    void setInstallFolder(const QString &folder);
    QString startFile() const;
    void setStartFile(const QString &file);
    // installFolder + native separator + startFile; empty without a start file.
    QString startFilePath() const;

    QString manifestPath() const;
    void setManifestPath(const QString &path);
    QString widgetType() const;
    void setWidgetType(const QString &type);
    QString platform() const;
    void setPlatform(const QString &platform);
    QString brinVersion() const;
    void setBrinVersion(const QString &version);
    QString resolution() const;
    void setResolution(const QString &resolution);
    QString settingsStorageTable() const;
    void setSettingsStorageTable(const QString &table);
    QString launchPath() const;
    void setLaunchPath(const QString &path);

    bool isFeatureDeclared() const;
    void setFeatureDeclared(bool declared);
    bool isDefaultPageOpened() const;
    void setDefaultPageOpened(bool opened);
    bool isVeskApp() const;
    void setVeskApp(bool veskApp);
    bool isLocalWebApp() const;
    void setLocalWebApp(bool local);
    bool checkVeskApp() const;

    QString runtimeVersion() const;
    void setRuntimeVersion(const QString &version);
    // With featureDeclared, the three characters after the first "Tamsar/" of
    // the name, when the name has them; otherwise "1.0".
    void setRuntimeVersionFromFeature(const QString &featureName);

    QStringList webAppInfo() const;
    void setWebAppInfo(const QStringList &info);
    void clearWebAppInfo();

    QString currentLanguage() const;

    QString touchType() const;
    void setTouchType(const QString &touchType);
    // Writes the device's touch setting into the app's settings table.
    void storeTouchType(const QVariant &value);
    bool isTouchType() const;

    int accessLocation() const;
    void setAccessLocation(const QString &accessLocation);

    QMap<QString, QString> widgetPreferences() const;
    void setWidgetPreferences(const QMap<QString, QString> &preferences);

    QString invalidWebAppText() const;

    // Everything known of the app that is shown, as one value: a request
    // that fails puts back what it changed.
    struct State
    {
        QString installFolder;
        QString startFile;
        QString manifestPath;
        QString widgetType;
        QString platform;
        QString brinVersion;
        QString resolution;
        QString settingsStorageTable;
        QString launchPath;
        bool featureDeclared = true;
        bool defaultPageOpened = true;
        bool veskApp = false;
        bool localWebApp = false;
        QString runtimeVersion;
        QStringList webAppInfo;
        QString currentLanguage;
        QString touchType;
        QString accessLocation;
        QMap<QString, QString> widgetPreferences;
    };
    State state() const { return m_app; }
    // Puts the state back without signals: nothing that listens changed.
    void restoreState(const State &state) { m_app = state; }

signals:
    void setTitleBarText(const QString &text);
    // scriptData is always empty; the one-argument form exists for listeners
    // that do not take it.
    void openWidget(const QString &launchPath, const QString &scriptData = QString());
    void manifestModified(const QString &manifestPath);
    void defaultPageOpened(bool opened);
    void currentWebAppClosing();
    void installationSucceed(const QString &path);

public slots:
    void setCurrentSettingsStorageTable();
    void setCurrentLanguageType(const QString &language);

protected:
    // Sets the language as given, even when it differs only in letter case.
    void setCurrentLanguage(const QString &language);

private:
    State m_app;
};

#endif // WEBAPPMANAGER_H
