#ifndef BRINWIDGETMANAGER_H
#define BRINWIDGETMANAGER_H

#include "core/WebAppManager.h"
#include "runtime/WebAppInstaller.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QFileSystemWatcher;

// The one owner of the current web app: decides whether a path names a web
// app, closes the app that is shown, installs a local app into the data
// folder's "webAppUnZipPath", tells the phone frame which start URL to load
// (openWidget) and watches the source of an open folder app. GUI thread only;
// an open runs no event loop.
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
    // The new app is read, checked and staged before the shown one is
    // closed: false leaves the shown app, and this model, as they were.
    // Opens are requests of the control panel's road, one at a time: an open
    // asked for by a slot that this open's signals reach is refused.
    bool open(const QString &path, bool keepLanguage);
    // Told by whoever shows the app, while it handles openWidget: the app
    // cannot be shown (the phone's skin cannot be used, say), so the open
    // fails with this reason.
    void failShowing(const QString &reason);
    // Asks the control panel's road to show the app as the device the user
    // chose: the device or its language changed.
    void requestDeviceChange() { emit deviceChangeRequested(); }
    // Asks the control panel's road to close the shown app to the start
    // page: the app's own Exit, the phone's Close.
    void requestClose() { emit closeRequested(); }
    // Why open() refuses path at once (neither an "http://" address, a
    // "config.xml" nor a ".wgt"); empty when it takes it.
    static QString pathRefusal(const QString &path);
    bool openDefaultPage();
    // Brings the install of the shown folder app up to date with what changed
    // in its folder. True when a reload of the page then shows the app as it
    // is; false when the app is to be opened anew: its config.xml changed, a
    // start file came or went so that another one would be chosen, or the
    // install could not be updated.
    bool bringInstallUpToDate();
    // The error box's text for a failed open: the invalid-web-app text.
    QString openFailureText() const;
    // Why the last open failed, in particular (the file and line of a
    // damaged config.xml, a missing start file, a refused address, ...);
    // shown under the box's text and written to the log.
    QString openFailureDetail() const { return m_failureDetail; }

    // Installs a bundle into installPath(): 0 when it cannot be unpacked there,
    // 1 when the installed "config.xml" yields no start file inside the
    // install folder, 2 when installed.
    int installBundle(const QString &bundlePath);
    // The data folder's "webAppUnZipPath", where every local app is installed.
    static QString installPath();

    // Clears the platform-app flags, then sets them (and the runtime version)
    // when the app at path (empty: manifestPath) declares the platform
    // feature. False when the app cannot be read.
    bool checkPlatformFeature(const QString &path);
    // Sets startFile from the "config.xml" at path; true when there is one.
    bool readContentSource(const QString &path);

    void resetLanguage();

signals:
    void deviceChangeRequested();
    void closeRequested();

public slots:
    void closeCurrentWidget();
    void setCurrentWidgetType();
    void watchWidgetFolder();
    void prepareVeskProperties(const QString &path);

private:
    bool openNow(const QString &path, bool keepLanguage);
    // Emits openWidget for the start URL; false when its receivers could not show it.
    bool showApp(const QString &url);
    // Reads, checks and stages the app at path for language; false when it cannot be shown.
    bool prepare(const QString &path, const QString &language);
    // How the install of the folder app at path is checked before it is kept.
    WebAppInstaller::Check installCheck(const QString &path) const;
    // Runs the shown app's unload handler and lets its watch go.
    void closeShownApp();
    // Puts the staged app in place and reads its start file: the results of installBundle.
    int installStaged(WebAppInstaller::Result staged);
    // Sets startFile for the app installed at folder (StartFileChoice);
    // false when it has none.
    bool chooseStartFile(const QString &folder);
    QString installLanguage();
    void createFileWatcher();
    void dropFileWatcher();
    void unwatchAll();
    // Watches a path again after an editor replaced the file, then reports it.
    void watchedFileChanged(const QString &path);

    QPointer<QFileSystemWatcher> m_fileWatcher;
    bool m_opening = false;
    bool m_showFailed = false;
    // The installer of installPath(), made again when that path changes.
    WebAppInstaller &installer();

    // Records why the open that runs fails; the first reason stays.
    void setFailureDetail(const QString &detail);
    void setStagingFailure(WebAppInstaller::Result staged);

    std::unique_ptr<WebAppInstaller> m_installer;
    QString m_failureDetail;
    // The files whose coming or going may change the start file chosen last.
    QStringList m_startCandidates;
};

#endif // BRINWIDGETMANAGER_H
