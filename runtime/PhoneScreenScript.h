#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class QWebFrame;
class QWebPage;

// Makes a page see the phone it runs on rather than the desktop: `screen`
// gives the phone's screen in its current orientation, `window.orientation`
// follows the turns of the phone, and a keypad phone offers no touch events.
// The overrides go into every frame when its window object is cleared, so
// they are in place before the page's own scripts run.
class PhoneScreenScript : public QObject
{
    Q_OBJECT

public:
    // portraitScreen is the phone's screen held upright; touch is whether
    // the phone has a touch screen.
    PhoneScreenScript(QWebPage *page, const QSize &portraitScreen, bool touch);

    // The script that installs the overrides for a screen of that size seen
    // at orientation degrees (0 upright, 90 turned a quarter against the clock).
    static QString overrideScript(const QSize &screen, int orientation, bool touch);

    bool isLandscape() const { return m_landscape; }
    QSize screenSize() const;
    int orientation() const;
    // Turns the phone: every frame sees the new screen, and the main frame's
    // window hears "orientationchange".
    void setLandscape(bool landscape);

private:
    void watchFrame(QWebFrame *frame);
    void install(QWebFrame *frame) const;
    void installEverywhere(QWebFrame *frame) const;

    QPointer<QWebPage> m_page;
    QSize m_portraitScreen;
    bool m_touch;
    bool m_landscape = false;
};
