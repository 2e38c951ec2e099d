#ifndef KORDANE_WORKBENCH_LOCATIONWINDOWKEEPER_H
#define KORDANE_WORKBENCH_LOCATIONWINDOWKEEPER_H

class MapLocation;
class QWebPage;
class QWidget;
class TorvalineSettings;

// The panel's location window: built on the first toggle, for the phone's
// page, and kept for the rest of the run; it follows the page the phone
// loads and the proxy the settings window sets.
class LocationWindowKeeper
{
public:
    // The window is a tool window of `owner`.
    explicit LocationWindowKeeper(QWidget *owner);

    // The window if it was built, else null.
    MapLocation *window() const { return m_window; }
    // Shows or hides the window, building it for `page` the first time.
    void toggle(QWebPage *page);
    // The phone started loading `page`.
    void followPage(QWebPage *page);
    void hide();
    // Lets the window go with the panel's end; `settings` is null when the
    // settings window was never built.
    void release(TorvalineSettings *settings);

private:
    QWidget *m_owner;
    MapLocation *m_window = nullptr;
};

#endif
