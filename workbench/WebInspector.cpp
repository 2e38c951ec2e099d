#include "workbench/WebInspector.h"

#include "core/Diagnostics.h"
#include "workbench/FrontendWatch.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

namespace {

// The engine's interface opens its Debugger tab with a filter that lists
// only scripts with issues, which leaves the list empty for a running app.
// It starts with every script listed instead; the user's later choice is
// kept, as the browser's copy of the interface does. Without storage the
// interface keeps its defaults.
const char kSeedSettings[] =
    "try {"
    "  if (!localStorage.getItem('kordane.inspector.settings-seeded')) {"
    "    localStorage.setItem('com.apple.WebInspector.debugger-show-resources-with-issues-only', 'false');"
    "    localStorage.setItem('kordane.inspector.settings-seeded', '1');"
    "  }"
    "} catch (error) {}";

} // namespace

WebInspector::WebInspector(QWidget *parent)
    : QWebInspector(parent)
    , m_frontendWatch(new FrontendWatch(this))
{
    qCDebug(lcWorkbench) << "WebInspector::WebInspector(QWidget* parent)" << this;
}

void WebInspector::closeEvent(QCloseEvent *event)
{
    event->ignore();
    emit reloadInspector();
}

void WebInspector::closeFrontend()
{
    // The engine ends its front end on the inspector's close, which this
    // class turns into a reload request when the user asks for it.
    QCloseEvent event;
    QWebInspector::closeEvent(&event);
}

void WebInspector::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

void WebInspector::childEvent(QChildEvent *event)
{
    // The engine puts the front end's view in as a child; the right clicks
    // land on that view, which would otherwise show its own menu.
    if (event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
        if (auto *view = qobject_cast<QWebView *>(event->child())) {
            keepFrontendSettings(view->page());
            m_frontendWatch->watch(view->page());
        }
    }
    QWebInspector::childEvent(event);
}

bool WebInspector::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        event->accept();
        return true;
    }
    return QWebInspector::eventFilter(watched, event);
}

void WebInspector::keepFrontendSettings(QWebPage *frontend)
{
    // The interface keeps its settings (the open tab, filters, panel sizes)
    // in its page's local storage, which the engine leaves off: without it
    // the interface always starts from its own defaults.
    frontend->settings()->setAttribute(QWebSettings::LocalStorageEnabled, true);
    QWebFrame *frame = frontend->mainFrame();
    // Before the interface's own scripts read them.
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, frame,
            [frame] { frame->evaluateJavaScript(QLatin1String(kSeedSettings)); });
}
