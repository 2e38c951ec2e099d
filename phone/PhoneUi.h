#ifndef PHONEUI_H
#define PHONEUI_H

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class DeviceSkin;
class QAction;
class PhoneChrome;
class QContextMenuEvent;
class QMenu;
class QWebPage;
class SimWebView;
class TorvalineViewController;

// The phone screen host: builds the device skin of the current profile and
// puts the page views into its screen, either the view controller's views
// of an open web app or, while the default start page is shown, the default
// page view. It is the only code that creates and destroys the skin and the
// view controller; its phone frame rebuilds the views on every open and
// every change of the device profile, and the skin when the device changed.
class PhoneUi : public QWidget
{
    Q_OBJECT

public:
    explicit PhoneUi(PhoneChrome *owner);
    ~PhoneUi() override;

    void setDefaultPage(bool defaultPage);
    // Drops the old views, then builds the views of mode and resolution
    // inside the skin of skinFile. The skin is built anew unless it is the
    // one shown, from the same files: that one is put back as it was built.
    // False, with the reason in problem, when the skin cannot be used: the
    // phone then stays empty.
    bool setDeviceProfile(const QString &skinFile, int mode, int resolution, QString *problem = nullptr);
    void setUrl(const QString &url);
    // value is 0 for a local web app, which gets the local-preview style.
    void setOrientation(int value);
    void reload();
    QWebPage *currentPage() const;
    void executeWindowOnUnload();

    DeviceSkin *deviceSkin() const { return m_deviceSkin; }
    TorvalineViewController *viewController() const { return m_viewController; }
    SimWebView *defaultPageView() const { return m_defaultPageView; }
    QMenu *contextMenu() const { return m_contextMenu; }
    // "Rotate": in the context menu of a phone that can turn, and its shortcut.
    QAction *rotateAction() const { return m_rotateAction; }
    bool isLandscape() const;
    // Holds `action` while a debugger has the page stopped at a break and
    // runs it once the page runs again; false when it may run now.
    using PausedHold = std::function<bool(const char *what, std::function<void()> action)>;
    void setPausedHold(PausedHold hold) { m_pausedHold = std::move(hold); }

public slots:
    void viewChangedSlot(QWidget *view);
    void showWebInspectorSlot();
    void closeWebAppSlot();
    // Turns a phone whose skin has both layouts a quarter turn, or back.
    void rotateSlot();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Closes the views; the skin goes too, unless keepSkin.
    void closeViews(bool keepSkin);
    void createSkin(const QString &skinFile, QString *problem);
    // The kept skin as createSkin would have built it.
    void restoreSkin();
    void createDefaultPageView(int mode, int resolution);
    void createWebAppViews(int mode, int resolution);
    // Every page view the phone holds: the web-app and browser views, or the default page view.
    QList<SimWebView *> pageViews() const;
    void setPagesLandscape(bool landscape);

    DeviceSkin *m_deviceSkin = nullptr;
    TorvalineViewController *m_viewController = nullptr;
    PhoneChrome *m_owner;
    bool m_defaultPage = false;
    SimWebView *m_defaultPageView = nullptr;
    QMenu *m_contextMenu;
    QAction *m_rotateAction;
    QString m_skinFile;
    // The files m_deviceSkin was built from (skinStamp).
    QByteArray m_skinStamp;
    int m_mode = 0;
    int m_resolution = 0;
    PausedHold m_pausedHold;
};

#endif
