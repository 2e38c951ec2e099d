#include "device/Sim4WayNav.h"

#include "core/TextEscape.h"
#include "device/ActiveOutline.h"
#include "device/FourWayStep.h"
#include "device/QTorvalineEvent.h"
#include "device/WebOverflowScroll.h"

#include <QWebElementCollection>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebPage>
#include <QWebView>
#include <QWidget>

namespace {

const char StyleAttribute[] = "style";

// The tags whose outlines every step clears, in the main frame only.
const char *const OutlinedTags[] = {"input", "textarea", "select", "a", "img", "DIV", "SPAN", "LI"};

bool hasTag(const QWebElement &element, const char *tag)
{
    return element.tagName().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

QString computedStyle(const QWebElement &element, const char *property)
{
    return element.styleProperty(QLatin1String(property), QWebElement::ComputedStyle);
}

// Whether the element's computed overflow lets its content scroll along the
// step's axis: "auto" or "scroll", or "hidden" over content larger than the
// box. The engine reports "visible" for every plain block.
bool scrollsAlong(const QWebElement &element, const QPoint &direction)
{
    const bool horizontal = direction.x() != 0;
    QString overflow = computedStyle(element, horizontal ? "overflow-x" : "overflow-y");
    if (overflow.isEmpty())
        overflow = computedStyle(element, "overflow");
    if (overflow == QLatin1String("auto") || overflow == QLatin1String("scroll")
        || overflow == QLatin1String("overlay"))
        return true;
    if (overflow != QLatin1String("hidden"))
        return false;
    QWebElement box = element;
    const char *larger = horizontal ? "this.scrollWidth > this.clientWidth" : "this.scrollHeight > this.clientHeight";
    return box.evaluateJavaScript(ownPageScript(QLatin1String(larger))).toBool();
}

// The nearest DIV around the block hit at point whose content can scroll
// along the step's axis; null when there is none.
QWebElement scrollContainerAt(QWebFrame *frame, const QPoint &point, const QPoint &direction)
{
    const QWebHitTestResult hit = frame->hitTestContent(point);
    if (hit.isNull())
        return QWebElement();
    for (QWebElement element = hit.enclosingBlockElement(); !element.isNull(); element = element.parent()) {
        if (hasTag(element, "DIV") && scrollsAlong(element, direction))
            return element;
    }
    return QWebElement();
}

// The element to outline for the hit: the nearest form field, clickable
// list item, block or span, or link (its image when it wraps one).
QWebElement activeElementFor(const QWebHitTestResult &hit)
{
    QWebElement candidate = hit.element();
    if (candidate.isNull())
        candidate = hit.linkElement();
    for (; !candidate.isNull(); candidate = candidate.parent()) {
        if (hasTag(candidate, "INPUT") || hasTag(candidate, "TEXTAREA") || hasTag(candidate, "SELECT"))
            return candidate;
        if ((hasTag(candidate, "LI") || hasTag(candidate, "DIV") || hasTag(candidate, "SPAN"))
            && candidate.hasAttribute(QStringLiteral("onclick")))
            return candidate;
        if (hasTag(candidate, "A")) {
            const QWebElement image = candidate.findFirst(QStringLiteral("img"));
            return image.isNull() ? candidate : image;
        }
    }
    return QWebElement();
}

} // namespace

Sim4WayNav::Sim4WayNav(QWebView *view, QWidget *cursor, CursorUpdate updateCursor)
    : m_view(view)
    , m_cursor(cursor)
    , m_updateCursor(std::move(updateCursor))
{
}

Sim4WayNav::~Sim4WayNav() = default;

void Sim4WayNav::navigate(int buttonCode)
{
    if (!m_view || !m_cursor)
        return;
    const QPoint cursor = m_cursor->pos();
    const FourWayStep step = FourWayStep::forKey(buttonCode, cursor, m_cursor->size(), m_view->size());
    if (!step.valid)
        return;

    QWebFrame *frame = m_view->page()->mainFrame();
    const QWebElement here = scrollContainerAt(frame, cursor, step.direction);
    const QWebElement ahead = scrollContainerAt(frame, step.probe, step.direction);
    // Boxes are scrolled at a point of the view, like the hit tests.
    bool boxScrolled = false;
    if (!here.isNull() && canScrollOverflowAt(frame, step.direction.x(), step.direction.y(), cursor)
        && here != ahead)
        boxScrolled = WebOverflowScroll::scroll(frame, step.direction * FourWayStep::Distance, cursor);

    if (!boxScrolled) {
        if (step.cursorMayMove)
            m_cursor->move(step.target);
        else
            emit viewportScrollOvershot(buttonCode);
    }
    // Where the cursor was headed, also when a box scrolled in its place.
    highlightElementAt(step.newPosition(cursor));
}

void Sim4WayNav::highlightElementAt(const QPoint &pos)
{
    if (!m_view)
        return;
    QWebPage *page = m_view->page();
    for (const char *tag : OutlinedTags) {
        const QWebElementCollection elements = page->mainFrame()->findAllElements(QLatin1String(tag));
        for (const QWebElement &element : elements) {
            if (hasTag(element, tag))
                leaveElement(element);
        }
    }
    const QWebHitTestResult hit = page->currentFrame()->hitTestContent(pos);
    if (hit.isNull())
        return;
    const QWebElement active = activeElementFor(hit);
    if (!active.isNull())
        enterElement(active);
}

void Sim4WayNav::enterElement(QWebElement element)
{
    leaveElement(element);
    element.setAttribute(QLatin1String(StyleAttribute),
                         ActiveOutline::added(element.attribute(QLatin1String(StyleAttribute))));
    notifyView(EventCursorOverActive);
}

void Sim4WayNav::leaveElement(QWebElement element)
{
    element.setAttribute(QLatin1String(StyleAttribute),
                         ActiveOutline::removed(element.attribute(QLatin1String(StyleAttribute))));
    notifyView(EventCursorLeftActive);
}

void Sim4WayNav::notifyView(int type)
{
    if (!m_updateCursor)
        return;
    QEvent event(static_cast<QEvent::Type>(type));
    m_updateCursor(&event);
}

bool canScrollOverflowAt(QWebFrame *frame, int dx, int dy, const QPoint &pos)
{
    if (WebOverflowScroll::scroll(frame, QPoint(dx, 0), pos)) {
        WebOverflowScroll::scroll(frame, QPoint(-dx, 0), pos);
        return true;
    }
    if (WebOverflowScroll::scroll(frame, QPoint(0, dy), pos)) {
        WebOverflowScroll::scroll(frame, QPoint(0, -dy), pos);
        return true;
    }
    return false;
}
