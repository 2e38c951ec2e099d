#include "workbench/FrontendWatch.h"

#include <QWebFrame>
#include <QWebPage>

namespace {

const char kObjectName[] = "_kordaneFrontendWatch";

// Runs in the front end before its own scripts: once they have defined the
// engine's entry into the front end, every message the engine sends passes
// the watch first; a reload the front end asks for goes to the program, and
// the front end is answered as the engine would.
const char kWatchScript[] = R"JS(
(function (watch) {
    if (!watch)
        return;
    function methodOf(message) {
        if (typeof message !== "string")
            return message && message.method;
        if (message.indexOf("Debugger.") < 0 && message.indexOf("Page.reload") < 0)
            return undefined;
        try {
            return JSON.parse(message).method;
        } catch (e) {
            return undefined;
        }
    }
    function note(message) {
        var method = methodOf(message);
        if (method === "Debugger.paused")
            watch.enginePaused(true);
        else if (method === "Debugger.resumed" || method === "Debugger.globalObjectCleared")
            watch.enginePaused(false);
    }
    function wrapEntry(api, name) {
        var entry = api[name];
        if (typeof entry !== "function")
            return;
        api[name] = function (message) {
            note(message);
            return entry.apply(this, arguments);
        };
    }
    function wrapExit(host) {
        var send = host.sendMessageToBackend;
        host.sendMessageToBackend = function (text) {
            if (methodOf(text) !== "Page.reload")
                return send.apply(host, arguments);
            var reply = { id: JSON.parse(text).id, result: {} };
            watch.reloadAsked();
            setTimeout(function () { window.InspectorFrontendAPI.dispatchMessageAsync(reply); }, 0);
        };
    }
    window.addEventListener("DOMContentLoaded", function () {
        if (window.InspectorFrontendAPI) {
            wrapEntry(window.InspectorFrontendAPI, "dispatchMessageAsync");
            wrapEntry(window.InspectorFrontendAPI, "dispatchMessage");
        }
        if (window.InspectorFrontendHost)
            wrapExit(window.InspectorFrontendHost);
    }, true);
})(window._kordaneFrontendWatch);
)JS";

} // namespace

FrontendWatch::FrontendWatch(QObject *parent)
    : QObject(parent)
{
}

void FrontendWatch::watch(QWebPage *frontend)
{
    if (m_frontend)
        m_frontend->disconnect(this);
    m_frontend = frontend;
    enginePaused(false);
    if (!frontend)
        return;
    // A front end that goes takes its debugger with it: the engine resumes.
    connect(frontend, &QObject::destroyed, this, [this] { enginePaused(false); });
    QWebFrame *frame = frontend->mainFrame();
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, &FrontendWatch::frontendCleared);
}

void FrontendWatch::frontendCleared()
{
    // A new front end document starts without a debugger of its own.
    enginePaused(false);
    if (!m_frontend)
        return;
    QWebFrame *frame = m_frontend->mainFrame();
    frame->addToJavaScriptWindowObject(QLatin1String(kObjectName), this);
    frame->evaluateJavaScript(QLatin1String(kWatchScript));
}

void FrontendWatch::enginePaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    emit pausedChanged(paused);
}

void FrontendWatch::reloadAsked()
{
    emit reloadRequested();
}
