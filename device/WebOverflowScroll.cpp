/*
 * Hit-tests the frame at a point, takes the enclosing block element and runs a script on it that
 * climbs through its parents until a box moves. The script's boolean becomes the result, so a
 * caller can tell whether the delta was used up; reaching the body or the root element first gives
 * false.
 */
#include "device/WebOverflowScroll.h"

#include "core/TextEscape.h"
#include <QWebElement>
#include <QWebFrame>
#include <QWebHitTestResult>

namespace {

// Walks up from the element to the first box below the page's own that
// scrolls on an axis of the delta and moves it there.
const char Script[] =
    "(function(element, dx, dy) {"
    "  function scrollable(style, axis) {"
    "    var overflow = axis == 'x' ? style.overflowX : style.overflowY;"
    "    return overflow == 'auto' || overflow == 'scroll' || overflow == 'overlay';"
    "  }"
    "  var root = element.ownerDocument.documentElement, body = element.ownerDocument.body;"
    "  for (var e = element; e && e != root && e != body; e = e.parentElement) {"
    "    var style = window.getComputedStyle(e);"
    "    var left = e.scrollLeft, top = e.scrollTop;"
    "    if (dx && scrollable(style, 'x') && e.scrollWidth > e.clientWidth) e.scrollLeft = left + dx;"
    "    if (dy && scrollable(style, 'y') && e.scrollHeight > e.clientHeight) e.scrollTop = top + dy;"
    "    if (e.scrollLeft != left || e.scrollTop != top) return true;"
    "  }"
    "  return false;"
    "})(this, %1, %2)";

} // namespace

bool WebOverflowScroll::scroll(QWebFrame *frame, const QPoint &delta, const QPoint &point)
{
    if (!frame || delta.isNull())
        return false;
    const QWebHitTestResult hit = frame->hitTestContent(point);
    const QWebElement element = hit.enclosingBlockElement();
    if (hit.isNull() || element.isNull())
        return false;
    QWebElement target = element;
    // The first arg() fills %1 and the second %2: a delta of (0, 40) ends the script with "(this,
    // 0, 40)", where the zero skips the horizontal step.
    const QString script = QString::fromLatin1(Script).arg(delta.x()).arg(delta.y());
    return target.evaluateJavaScript(ownPageScript(script)).toBool();
}
