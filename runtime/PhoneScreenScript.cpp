/*
 * Fills a script template with the phone's screen size, orientation and touch setting, and runs it
 * in each frame whenever that frame's window object is cleared. A turn changes the stored
 * orientation first, then reruns the script in the whole frame tree, and last sends the event to
 * the main frame. Size and angle are both derived from the one landscape flag, so they cannot
 * disagree.
 */
#include "runtime/PhoneScreenScript.h"

#include "core/TextEscape.h"
#include <QWebFrame>
#include <QWebPage>

namespace {

// %1, %2 the screen's width and height, %3 the orientation in degrees, %4
// whether touch stays. Properties are defined on the objects themselves
// (the engine keeps `screen`'s on its prototype), configurable so that a
// turn can define them again.
const char OverrideScript[] = R"JS((function() {
var fixed = function(object, name, value) {
    Object.defineProperty(object, name, {get: function() { return value; }, configurable: true, enumerable: true});
};
fixed(screen, 'width', %1);
fixed(screen, 'height', %2);
fixed(screen, 'availWidth', %1);
fixed(screen, 'availHeight', %2);
fixed(window, 'orientation', %3);
if (!%4) {
    var handlers = ['ontouchstart', 'ontouchmove', 'ontouchend', 'ontouchcancel'];
    var holders = [window, Window.prototype, Document.prototype, Element.prototype, HTMLElement.prototype];
    holders.forEach(function(holder) {
        handlers.forEach(function(name) { delete holder[name]; });
    });
    ['TouchEvent', 'Touch', 'TouchList'].forEach(function(name) { delete window[name]; });
    delete Document.prototype.createTouch;
    delete Document.prototype.createTouchList;
}
})();)JS";

const char OrientationChangeScript[] =
    "(function() { var e = document.createEvent('Event'); e.initEvent('orientationchange', false, false);"
    " window.dispatchEvent(e); })();";

} // namespace

PhoneScreenScript::PhoneScreenScript(QWebPage *page, const QSize &portraitScreen, bool touch)
    : QObject(page)
    , m_page(page)
    , m_portraitScreen(portraitScreen)
    , m_touch(touch)
{
    // The main frame is connected directly; frameCreated then brings in the frames made from here
    // on.
    watchFrame(page->mainFrame());
    connect(page, &QWebPage::frameCreated, this, &PhoneScreenScript::watchFrame);
}

QString PhoneScreenScript::overrideScript(const QSize &screen, int orientation, bool touch)
{
    // Each arg() fills all places of the lowest number left, so the order of these calls must
    // match the template. A 240 by 320 keypad phone gets width 240, height 320, angle 0 and "if
    // (!false)", which runs the touch removal.
    return QString::fromLatin1(OverrideScript)
        .arg(screen.width())
        .arg(screen.height())
        .arg(orientation)
        .arg(touch ? QStringLiteral("true") : QStringLiteral("false"));
}

QSize PhoneScreenScript::screenSize() const
{
    return m_landscape ? m_portraitScreen.transposed() : m_portraitScreen;
}

int PhoneScreenScript::orientation() const
{
    return m_landscape ? 90 : 0;
}

void PhoneScreenScript::setLandscape(bool landscape)
{
    if (landscape == m_landscape)
        return;
    // Set before the page is checked and before the install, which reads it through screenSize()
    // and orientation().
    m_landscape = landscape;
    if (!m_page)
        return;
    // The overrides go in before the event, so a page's handler already reads the new size. A turn
    // clears no window object, so nothing else would refresh them.
    installEverywhere(m_page->mainFrame());
    m_page->mainFrame()->evaluateJavaScript(ownPageScript(QLatin1String(OrientationChangeScript)));
}

void PhoneScreenScript::watchFrame(QWebFrame *frame)
{
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, [this, frame] { install(frame); });
}

void PhoneScreenScript::install(QWebFrame *frame) const
{
    frame->evaluateJavaScript(ownPageScript(overrideScript(screenSize(), orientation(), m_touch)));
}

void PhoneScreenScript::installEverywhere(QWebFrame *frame) const
{
    install(frame);
    // childFrames() lists direct children only, hence the recursion for nested frames.
    for (QWebFrame *child : frame->childFrames())
        installEverywhere(child);
}
