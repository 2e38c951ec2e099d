#include "workbench/WebAppRequests.h"

#include "core/DialogService.h"
#include "core/Log.h"
#include "core/TorvalineDeviceEngine.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/MessageBoxRaiser.h"
#include "workbench/ModalDialogCheck.h"
#include "workbench/PausedPageGate.h"

#include <QApplication>
#include <QWidget>

namespace {

const char *const kTag = "WebAppRequests";
const char *const kDialogTag = "TorvalineControlPanel DialogName";

} // namespace

WebAppRequests::WebAppRequests(QWidget *owner, BrinWidgetManager *manager, MessageBoxRaiser &boxes,
                               std::function<QWidget *()> phoneWindow)
    : m_owner(owner)
    , m_manager(manager)
    , m_boxes(boxes)
    , m_phoneWindow(std::move(phoneWindow))
{
}

QString WebAppRequests::dialogRefusal()
{
    if (!hasOpenDialog())
        return QString();
    const QWidget *modal = QApplication::activeModalWidget();
    WriteLog(4, kDialogTag, "%s\n",
             modal ? QString::fromLatin1(modal->metaObject()->className()) : QStringLiteral("a question on the phone"));
    return tr("Unable to open a new web app while the current web app has an open dialog. "
              "Please close the dialog and try again.");
}

WebAppRequests::Outcome WebAppRequests::opened(bool opened) const
{
    return opened ? done() : Outcome{Outcome::Failed, m_manager->openFailureDetail()};
}

bool WebAppRequests::submit(const char *what, Steps steps, Answer answer)
{
    Request request{what, std::move(steps), std::move(answer)};
    if (m_running) {
        WriteLog(4, kTag, "%s waits for the request that runs\n", what);
        m_waiting.enqueue(std::move(request));
        return true;
    }
    m_running = true;
    const bool ok = runNow(request);
    // A waiting request may bring another: it waits behind the rest.
    while (!m_waiting.isEmpty())
        runNow(m_waiting.dequeue());
    m_running = false;
    return ok;
}

bool WebAppRequests::runNow(const Request &request)
{
    // The debugged page stands in a nested event loop inside its scripts:
    // whatever would replace it waits until it runs again.
    if (m_gate && m_gate->holdWhilePaused(request.what, [this, request] {
            submit(request.what, request.steps, request.answer);
        }))
        return true;

    WriteLog(4, kTag, "%s\n", request.what);
    const WebAppManager::State before = m_manager->state();
    const Outcome outcome = request.steps();
    if (outcome.kind != Outcome::Done) {
        // The current app stays what it was, with the device settings it had.
        m_manager->restoreState(before);
        TorvalineDeviceEngine::instance()->updateSettingsTable();
        m_manager->restoreState(before);
        WriteLog(1, kTag, "%s %s: %s\n", request.what,
                 outcome.kind == Outcome::Refused ? "refused" : "failed", outcome.reason);
    }
    // Told first: a requester in another process must not wait on a box.
    if (request.answer)
        request.answer(outcome);
    // A refusal is told once, to whoever asked: a box here would refuse the
    // next request for an open dialog.
    if (!request.answer || outcome.kind != Outcome::Refused)
        report(outcome);
    return outcome.kind == Outcome::Done;
}

void WebAppRequests::report(const Outcome &outcome)
{
    switch (outcome.kind) {
    case Outcome::Done:
        return;
    case Outcome::Refused:
        // One refusal at a time: a request refused while its box is up is only logged.
        if (m_refusalShown)
            return;
        m_refusalShown = true;
        DialogService::warning(m_owner, QString(), outcome.reason);
        m_refusalShown = false;
        return;
    case Outcome::Failed:
        m_boxes.expect(MessageBoxRaiser::AfterOpenMs);
        DialogService::warningWithDetail(m_phoneWindow(), tr("Error"), m_manager->openFailureText(), outcome.reason);
        m_boxes.done();
        return;
    }
}
