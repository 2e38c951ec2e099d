#ifndef BRINWIDGETMANAGER_H
#define BRINWIDGETMANAGER_H

#include "core/WebAppManager.h"

#include <QPointer>
#include <QString>
#include <QVector>

class QFileSystemWatcher;

// The one owner of the current web app: decides whether a path names a web
// app, closes the app that is shown, installs a local app into the data
// folder's "webAppUnZipPath" and tells the phone frame which start URL to
// load (openWidget). GUI thread only.
class BrinWidgetManager : public WebAppManager
{
    Q_OBJECT

public:
    // The process-wide manager, created on first use and never destroyed.
    static BrinWidgetManager *instance();

    // Tests build their own managers; the program uses instance().
    explicit BrinWidgetManager(QObject *parent = nullptr);
    ~BrinWidgetManager() override;

    // Opens a folder's "config.xml", a ".wgt" bundle or an "http://" URL.
    // A request that arrives while an open is unpacking is taken (true) and
    // run right after it; when it then fails, the "Invalid Web App" error is
    // shown.
    bool open(const QString &path, bool keepLanguage);
    bool openDefaultPage();

    // Installs a bundle into installPath(): 0 when it cannot be unpacked there,
    // 1 when the installed "config.xml" names no start file, 2 when installed.
    int installBundle(const QString &bundlePath);
    // The data folder's "webAppUnZipPath", where every local app is installed.
    static QString installPath();

    // Packs a "config.xml" folder or a ".wgt", with the files of the current
    // language, into a bundle of the temporary folder; empty on failure.
    QString scanWebAppFolder(const QString &path);

    // Clears the platform-app flags, then sets them (and the runtime version)
    // when the app at path (empty: manifestPath) declares the platform
    // feature. False when the app cannot be read.
    bool checkPlatformFeature(const QString &path);
    // Sets startFile from the "config.xml" at path; true when there is one.
    bool readContentSource(const QString &path);

    void resetLanguage();

public slots:
    void closeCurrentWidget();
    void setCurrentWidgetType();
    void watchWidgetFolder();
    void prepareVeskProperties(const QString &path);

private:
    struct OpenRequest {
        QString path;
        bool keepLanguage;
    };

    bool openNow(const QString &path, bool keepLanguage);
    bool packAndInstall();
    void createFileWatcher();
    void dropFileWatcher();

    QPointer<QFileSystemWatcher> m_fileWatcher;
    bool m_opening = false;
    QVector<OpenRequest> m_pendingOpens;
};

#endif // BRINWIDGETMANAGER_H
