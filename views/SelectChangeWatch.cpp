/*
 * Links a select in the page to the popup list that shows its entries. start() exposes the frame's
 * watch to a script, which leaves a mutation observer behind; on a change the observer asks for
 * the highlighted row, finds that same element among the new entries and reports its new place
 * through moved(). A token, raised at each start, tells the observer of the open list from earlier
 * ones.
 */
#include "views/SelectChangeWatch.h"

#include "views/SelectListPopup.h"

#include <QWebElement>
#include <QWebFrame>

namespace {

const char WatchName[] = "selectChangeWatch";

// Run with the select as this. The watch is on the window only while this
// runs. The entries are walked as the engine lists them: options, group
// labels and separators, stepping into groups and over anything else.
const char ObserverScript[] =
    "(function (select, token) {"
    "  var watch = window.%1; delete window.%1;"
    "  function entries() {"
    "    var found = [];"
    "    (function walk(parent) {"
    "      for (var e = parent.firstElementChild; e; e = e.nextElementSibling) {"
    "        if (e.namespaceURI != 'http://www.w3.org/1999/xhtml') continue;"
    "        if (e.localName == 'optgroup') { found.push(e); walk(e); }"
    "        else if (e.localName == 'option' || e.localName == 'hr') found.push(e);"
    "      }"
    "    })(select);"
    "    return found;"
    "  }"
    "  var shown = entries();"
    "  var observer = new MutationObserver(function () {"
    "    var row = watch.highlightedRow(token);"
    "    if (row < -1) { observer.disconnect(); return; }"
    "    var now = entries();"
    "    watch.moved(token, row < 0 ? -1 : now.indexOf(shown[row]), now.length);"
    "    shown = now;"
    "  });"
    "  observer.observe(select, {childList: true, subtree: true, characterData: true,"
    "                            attributes: true, attributeFilter: ['disabled', 'label']});"
    "  return shown.length;"
    "})(this, %2)";

} // namespace

SelectChangeWatch::SelectChangeWatch(QObject *frame)
    : QObject(frame)
{
    setObjectName(QLatin1String(WatchName));
}

void SelectChangeWatch::start(const QWebElement &select, SelectListPopup *list, int entryCount)
{
    QWebFrame *frame = select.webFrame();
    if (!frame || !list)
        return;
    auto *watch = frame->findChild<SelectChangeWatch *>(QLatin1String(WatchName), Qt::FindDirectChildrenOnly);
    if (!watch)
        watch = new SelectChangeWatch(frame);
    watch->m_list = list;
    // If an observer holds token 1 and a new list raises it to 2, the old observer gets -2 at its
    // next change and disconnects itself.
    const int token = ++watch->m_token;
    // Must come before the script runs, which takes the object from the window and deletes the
    // name at once.
    frame->addToJavaScriptWindowObject(QLatin1String(WatchName), watch);
    QWebElement element = select;
    const QVariant watched =
        element.evaluateJavaScript(QLatin1String(ObserverScript).arg(QLatin1String(WatchName)).arg(token));
    // Rows are matched by position, so a differing count would make them point at wrong entries.
    // Dropping the list makes isCurrent() false, and the observer ends at its next change.
    if (!watched.isValid() || watched.toInt() != entryCount)
        watch->m_list = nullptr;
}

bool SelectChangeWatch::isCurrent(int token) const
{
    // The pointer turns null by itself when the list is destroyed.
    return token == m_token && m_list && m_list->isVisible();
}

int SelectChangeWatch::highlightedRow(int token) const
{
    return isCurrent(token) ? m_list->currentIndex() : -2;
}

void SelectChangeWatch::moved(int token, int row, int entryCount)
{
    if (isCurrent(token))
        m_list->follow(row, entryCount);
}
