/*
 * Lets the user choose the simulated device's type, resolution and language, and reports the
 * choice by signals. setDeviceProfiles fills the combos from a list of profiles; after that, a new
 * device type reloads the resolutions, and a new resolution updates the text naming a matching
 * device. The combos themselves hold the current choice: methods read their texts and look the
 * profile up again by platform name. Apply sends the texts out in deviceSettingsUpdated and writes
 * nothing itself. Several methods also ask the current WebAppManager, which may be null, what kind
 * of app is running.
 */
#include "device/TorvalineDeviceUi.h"

#include "core/ProfileHelpers.h"
#include "core/TextEscape.h"
#include "core/TorvalineDeviceEngine.h"
#include "core/WebAppManager.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>

namespace {

// Device types are compared with these regardless of case. gTouch and gNonTouch are also the two
// values handed to storeTouchType.
const QString gFullTouch = QStringLiteral("Full Touch");
const QString gTouchAndType = QStringLiteral("Touch and Type");
const QString gNonTouch = QStringLiteral("Non touch");
const QString gTouch = QStringLiteral("Touch");
// The example text of a resolution that no single device stands for.
const QString gNoExample = QStringLiteral("NA");

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Differs from lastIndexOf just when the list holds the same text twice; both ignore case and
// return -1 when nothing matches.
int firstIndexOf(const QStringList &list, const QString &text)
{
    for (int i = 0; i < list.size(); ++i) {
        if (sameText(list.at(i), text))
            return i;
    }
    return -1;
}

int lastIndexOf(const QStringList &list, const QString &text)
{
    for (int i = list.size() - 1; i >= 0; --i) {
        if (sameText(list.at(i), text))
            return i;
    }
    return -1;
}

// The index of the last item equal to `text`; 0 when none is.
int lastIndexOr0(const QStringList &list, const QString &text)
{
    return qMax(0, lastIndexOf(list, text));
}

// The URL is escaped because it stands inside an href attribute; the non-breaking spaces keep the
// link's words on one line.
QString allDevicesLink(const QString &url)
{
    return QStringLiteral("<a style='color:rgb(143,177,205);' href=\"") + escapeHtml(url)
        + QStringLiteral("\">See&nbsp;all&nbsp;devices");
}

} // namespace

TorvalineDeviceUi::TorvalineDeviceUi(QWidget *parent)
    : DeviceSettingsForm(parent)
{
    // Creates the widgets, so it has to precede the connections and event filters below.
    setupUi(this);

    connect(settings_apply_btn, &QPushButton::clicked, this, &TorvalineDeviceUi::storeFinalSettings);
    // currentIndexChanged is overloaded in Qt 5, hence the explicit choice of the int version.
    // Filling or clearing these combos from code fires it as well, so the device text is
    // recomputed along the way.
    connect(settings_platform_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TorvalineDeviceUi::updateDeviceListAndUrl);
    connect(settings_resolution_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TorvalineDeviceUi::updateDeviceListAndUrl);
    connect(events_close_btn, &QToolButton::clicked, this, &QWidget::close);
    connect(settings_resetID_btn, &QPushButton::clicked, this, &TorvalineDeviceUi::resetDeviceID);

    // The frameless window base drags the window by these.
    frameHandle->installEventFilter(this);
    WindowTitle->installEventFilter(this);

    label_DeviceOSType->setText(settings_platform_combo->currentText());
    // Hidden but still in use: its current text remains the platform by which the other methods
    // find the profile.
    settings_platform_combo->hide();

    // Lets eventFilter block input to this combo for platform apps.
    settings_brinversion_combox->installEventFilter(this);
}

TorvalineDeviceUi::~TorvalineDeviceUi() = default;

void TorvalineDeviceUi::registerWithEngine()
{
    // Registers a way to make the form, not a form: nothing is built until the factory is called,
    // and each call creates a new one.
    TorvalineDeviceEngine::setFormFactory([] { return new TorvalineDeviceUi; });
}

// Returns the first profile with this platform name, or null. The pointer leads into m_profiles,
// so it must not be kept across a call to setDeviceProfiles.
const DeviceProfile *TorvalineDeviceUi::profile(const QString &platform) const
{
    for (const DeviceProfile &entry : m_profiles) {
        if (sameText(entry.platform, platform))
            return &entry;
    }
    return nullptr;
}

// Replaces all profiles and choices. The combos are filled first and their indexes set afterwards,
// then the resolutions are narrowed to the device type.
void TorvalineDeviceUi::setDeviceProfiles(const QList<DeviceProfile> &profiles)
{
    // Cut in every case: a link left from an earlier platform app would
    // empty the resolutions of a later app whenever its device type changed.
    disconnect(m_deviceCombo, &QComboBox::currentTextChanged, this,
               &TorvalineDeviceUi::loadSupportedVeskResolutions);

    m_profiles = profiles;
    settings_platform_combo->clear();
    settings_brinversion_combox->clear();
    settings_resolution_combo->clear();
    settings_language_combo->clear();
    m_deviceCombo->clear();

    // Without a platform there is nothing to choose, nor to apply.
    settings_apply_btn->setEnabled(!m_profiles.isEmpty());
    // The platform combo was just cleared, so the label becomes empty too.
    if (m_profiles.isEmpty()) {
        settings_resetID_btn->setEnabled(false);
        label_DeviceOSType->setText(settings_platform_combo->currentText());
        return;
    }

    // Selects the profile whose current settings name its own platform. The last such profile
    // wins, and the first profile is taken when there is none.
    int selectedIndex = 0;
    for (int i = 0; i < m_profiles.size(); ++i) {
        const DeviceProfile &entry = m_profiles.at(i);
        settings_platform_combo->addItem(entry.platform);
        if (sameText(entry.current.platform, entry.platform))
            selectedIndex = i;
    }
    const DeviceProfile &selected = m_profiles.at(selectedIndex);
    const WebAppManager *manager = WebAppManager::current();

    // The version the phone runs on: a plain app declares none.
    const QString version = selected.current.brinVersion;
    // Takes the declared version, else the manager's runtime version, else an empty text, so the
    // combo always holds exactly one entry.
    settings_brinversion_combox->addItem(!version.isEmpty() ? version
                                                            : manager ? manager->runtimeVersion() : QString());

    m_deviceCombo->addItems(selected.deviceTypes);
    const int deviceTypeIndex = qMax(0, firstIndexOf(selected.deviceTypes, selected.current.deviceType));

    // The first version supplies the resolutions; the check is needed because first() must not be
    // called on an empty list.
    const QStringList resolutions = selected.versions.isEmpty() ? QStringList()
                                                                : selected.versions.first().resolutions;
    settings_resolution_combo->addItems(resolutions);
    const int resolutionIndex = lastIndexOr0(resolutions, selected.current.resolution);

    settings_language_combo->addItems(selected.languages);
    const int languageIndex = lastIndexOr0(selected.languages, selected.current.language);

    // This enabled state is more than looks: storeFinalSettings sends it along with the chosen
    // texts.
    settings_resetID_btn->setEnabled(selected.hasDeviceID && !(manager && manager->isLocalWebApp()));

    settings_platform_combo->setCurrentIndex(selectedIndex);
    label_DeviceOSType->setText(settings_platform_combo->currentText());
    settings_brinversion_combox->setCurrentIndex(0);
    // Both this index and the device type must be set before loadSupportedVeskResolutions runs
    // below, since it reads the two combos to decide what to offer and what to keep selected.
    settings_resolution_combo->setCurrentIndex(resolutionIndex);
    m_deviceCombo->setCurrentIndex(deviceTypeIndex);
    settings_platform_combo->setEnabled(!m_profiles.first().veskApp);
    settings_language_combo->setCurrentIndex(languageIndex);

    // Every app's resolutions follow its device type, so no choice names a
    // phone without a skin and forms of its kind.
    loadSupportedVeskResolutions(QString());
    // Connected last, so that filling the device types above does not reload the resolutions at
    // every step.
    connect(m_deviceCombo, &QComboBox::currentTextChanged, this, &TorvalineDeviceUi::loadSupportedVeskResolutions);
}

// An unknown platform leaves the combo empty.
void TorvalineDeviceUi::loadSupportedApiVersions(const QString &platform)
{
    settings_brinversion_combox->clear();
    if (const DeviceProfile *entry = profile(platform)) {
        for (const DeviceProfileVersion &version : entry->versions)
            settings_brinversion_combox->addItem(version.label);
    }
}

// Finds the version by its label within the chosen platform; without a match the combo stays
// empty.
void TorvalineDeviceUi::loadSupportedResolutions(const QString &version)
{
    settings_resolution_combo->clear();
    const DeviceProfile *entry = profile(settings_platform_combo->currentText());
    if (!entry)
        return;
    for (const DeviceProfileVersion &candidate : entry->versions) {
        if (sameText(candidate.label, version)) {
            settings_resolution_combo->addItems(candidate.resolutions);
            return;
        }
    }
}

// The signal's text is ignored: device type and platform are read from the combos, which is why
// setDeviceProfiles can pass an empty string.
void TorvalineDeviceUi::loadSupportedVeskResolutions(const QString &)
{
    // Has to be read before clear(), which drops the current text.
    const QString remembered = settings_resolution_combo->currentText();
    settings_resolution_combo->clear();

    const QString platform = settings_platform_combo->currentText();
    const DeviceProfile *entry = nullptr;
    // Unlike profile(), this skips entries without versions, so first() below has something to
    // return.
    for (const DeviceProfile &candidate : qAsConst(m_profiles)) {
        if (sameText(candidate.platform, platform) && !candidate.versions.isEmpty()) {
            entry = &candidate;
            break;
        }
    }
    if (!entry)
        return;

    settings_resolution_combo->addItems(
        resolutionsForDeviceType(entry->versions.first().resolutions, m_deviceCombo->currentText()));

    // Restores the earlier choice if the new list still has it, taking the last of equal entries.
    // Otherwise the combo stays on the first item, which it selected when it was filled.
    for (int i = 0; i < settings_resolution_combo->count(); ++i) {
        if (sameText(settings_resolution_combo->itemText(i), remembered))
            settings_resolution_combo->setCurrentIndex(i);
    }
}

void TorvalineDeviceUi::updateDeviceListAndUrl()
{
    const WebAppManager *manager = WebAppManager::current();
    const bool touchApp = manager && manager->isVeskApp() && manager->isTouchType();
    const QString resolution = settings_resolution_combo->currentText();
    // A resolution that a keypad and a touch phone share names the keypad
    // phone first: a touch device type takes the later option.
    const bool touchType = !sameText(m_deviceCombo->currentText(), gNonTouch);

    // A resolution no API entry offers shows no devices rather than those
    // of the resolution chosen before.
    QString text;
    if (const DeviceProfile *entry = profile(settings_platform_combo->currentText())) {
        // The loop does not stop at a match, so when several versions offer the resolution, the
        // last one supplies the text.
        for (const DeviceProfileVersion &version : entry->versions) {
            // With resolutions 240x320, 360x480, 360x480, choosing 360x480 gives index 2 for a
            // touch type and 1 for "Non touch". The devices and URLs are parallel lists read at
            // that same index.
            const int i = touchType ? lastIndexOf(version.resolutions, resolution)
                                    : firstIndexOf(version.resolutions, resolution);
            if (i < 0)
                continue;
            // value() returns an empty string when the list is shorter than the resolutions, where
            // at() would assert.
            const QString example = version.devices.value(i);
            if (example == gNoExample) {
                text = allDevicesLink(version.deviceUrls.value(i));
            } else {
                const QString link = touchApp ? version.touchDeviceUrls.value(i) : version.deviceUrls.value(i);
                text = QStringLiteral("Matches e.g. ") + escapeHtml(example) + QStringLiteral("&nbsp;")
                    + allDevicesLink(link);
            }
        }
    }
    settings_deviceslist_label->clear();
    settings_deviceslist_label->setText(text);
}

// Sends the texts as they stand, empty ones included. The last argument turns false once
// resetDeviceID has disabled its button.
void TorvalineDeviceUi::storeFinalSettings()
{
    emit deviceSettingsUpdated(SelectedDeviceUiData(
        settings_platform_combo->currentText(), settings_brinversion_combox->currentText(),
        settings_resolution_combo->currentText(), settings_language_combo->currentText(),
        m_deviceCombo->currentText(), settings_resetID_btn->isEnabled()));
}

// Reduces the three touch names to "Touch" and stores anything else, even an empty text, as "Non
// touch". The store comes before the update because updateDeviceListAndUrl asks the manager for
// its touch type.
void TorvalineDeviceUi::updateSelectedDeviceType()
{
    const QString deviceType = m_deviceCombo->currentText();
    const bool touch = sameText(deviceType, gTouch) || sameText(deviceType, gFullTouch)
        || sameText(deviceType, gTouchAndType);
    if (WebAppManager *manager = WebAppManager::current())
        manager->storeTouchType(touch ? gTouch : gNonTouch);
    updateDeviceListAndUrl();
}

void TorvalineDeviceUi::resetDeviceID()
{
    // Stays disabled until setDeviceProfiles decides again, so one reset cannot be requested twice
    // in a row.
    settings_resetID_btn->setEnabled(false);
    emit removeDeviceIDCookie();
}

// Returning true keeps an event from the version combo. Other watched objects, such as the drag
// handles, and all events outside platform apps go to the base class.
bool TorvalineDeviceUi::eventFilter(QObject *watched, QEvent *event)
{
    const WebAppManager *manager = WebAppManager::current();
    if (watched != settings_brinversion_combox || !manager || !manager->isVeskApp())
        return DeviceSettingsForm::eventFilter(watched, event);

    // A platform app runs on the version it declares: its combo stays put.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Swallowed while still accepted, so the list does not open and the press goes no further.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            break;
        event->ignore();
        return true;
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // An ignored event moves on to the parent widget, so Escape pressed on the combo can still
        // reach keyPressEvent and close the form.
        event->ignore();
        return true;
    default:
        break;
    }
    // QObject's filter returns false, so events not blocked above, such as painting, reach the
    // combo.
    return QObject::eventFilter(watched, event);
}

void TorvalineDeviceUi::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
