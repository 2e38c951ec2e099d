/*
 * Shows and edits the choice of a further address at which debuggers may connect. The constructor
 * fills the widgets through load() before connecting them, so filling them stores nothing.
 * Afterwards a toggle or a finished address edit runs store(), which writes both values together
 * and ends in retranslate(). That method picks the note from the widgets' current state, so it
 * serves language changes as well.
 */
#include "workbench/RemoteDebugSettings.h"

#include "core/FormBuilding.h"
#include "core/Log.h"
#include "engine/debugger/RemoteDebugAccess.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

using FormBuilding::child;

namespace {
// A free function has no tr() of its own, so the translation context is named by hand.
QString translate(const char *text)
{
    return QCoreApplication::translate("RemoteDebugSettings", text);
}
} // namespace

RemoteDebugSettings::RemoteDebugSettings(QWidget *parent)
    : QWidget(parent)
    , m_title(child<QLabel>(this, "RemoteDebugTitle", QRect(15, 4, 300, 16)))
    , m_enable(child<QCheckBox>(this, "remote_debug_checkbox", QRect(17, 28, 180, 20)))
    , m_address(child<QLineEdit>(this, "remote_debug_address_lineedit", QRect(200, 25, 180, 26)))
    , m_note(child<QLabel>(this, "remote_debug_note_lbl", QRect(15, 56, 370, 48)))
{
    m_title->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold;"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    load();
    connect(m_enable, &QCheckBox::toggled, this, &RemoteDebugSettings::store);
    // editingFinished comes on Return or when the focus leaves, so a half-typed address is not
    // stored and the note keeps describing the former one until then.
    connect(m_address, &QLineEdit::editingFinished, this, &RemoteDebugSettings::store);
    retranslate();
}

void RemoteDebugSettings::load()
{
    const QString fromEnvironment = qEnvironmentVariable(RemoteDebugAccess::EnvironmentName);
    // A variable set to an empty text counts as unset, and the stored choice is shown.
    m_fromEnvironment = !fromEnvironment.isEmpty();
    if (m_fromEnvironment) {
        m_enable->setChecked(true);
        m_address->setText(fromEnvironment);
    } else {
        const RemoteDebugAccess::Choice choice = RemoteDebugAccess::storedChoice();
        m_enable->setChecked(choice.enabled);
        m_address->setText(choice.address);
    }
    // Disabled widgets take no user input, which keeps the environment's address from being stored
    // as the user's own choice.
    m_enable->setEnabled(!m_fromEnvironment);
    m_address->setEnabled(!m_fromEnvironment && m_enable->isChecked());
}

void RemoteDebugSettings::store()
{
    m_address->setEnabled(m_enable->isChecked());
    // The address is stored even with the box off, so it is still there when the box is ticked
    // again. A refused write is logged and the widgets keep what was entered.
    if (!RemoteDebugAccess::storeChoice({m_enable->isChecked(), m_address->text().trimmed()}))
        WriteLog(1, "RemoteDebugSettings", "The settings store did not take the choice\n");
    retranslate();
}

void RemoteDebugSettings::retranslate()
{
    m_title->setText(translate("Debugging from Other Machines"));
    m_enable->setText(translate("Also listen at address"));
    m_address->setPlaceholderText(translate("IP address of this computer"));
    QString note;
    // Off comes first, whatever the address says; the warning needs both a ticked box and a usable
    // address.
    if (!m_enable->isChecked()) {
        note = translate("Off: debuggers connect from this computer only.");
    } else if (RemoteDebugAccess::usableAddress(m_address->text()).isNull()) {
        note = translate("Enter an IP address of this computer on the network of the debugging machine.");
    } else {
        note = translate("Warning: whoever can reach the debug ports at this address can run script in your "
                         "web app.");
        // The environment's address is in effect already; a choice made here
        // is taken at the next start.
        note += QLatin1Char(' ')
            + (m_fromEnvironment ? translate("Set by %1.").arg(QLatin1String(RemoteDebugAccess::EnvironmentName))
                                 : translate("Takes effect when Kordane starts again."));
    }
    m_note->setText(note);
}

void RemoteDebugSettings::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
