#ifndef KORDANE_TESTS_PHONEJOURNEY_H
#define KORDANE_TESTS_PHONEJOURNEY_H

#include <QPoint>
#include <QString>

#include <functional>

class JourneyFixture;
class QLineEdit;
class TorvalineDeviceUi;
class TorvalineMessageBox;

// What a user sees and touches inside the phone beyond the fixture's page
// and keys: the message box and the text window over the page, the device
// settings form, and where an element of the page sits.
namespace PhoneJourney {

// Writes a platform app (with the platform feature) or a plain app into
// folder: index.html with a link to page2.html, a text field, buttons that
// ask confirm() and alert(), a button "next" whose script goes to page2.html,
// a button "swap" whose script points the frame below it (page2.html) to
// page2.html?swapped, and when awayUrl is given a link "away" to it and a
// button "goAway" whose script goes there. Returns the path of its config.xml.
QString writeApp(const QString &folder, bool platformApp, const QString &awayUrl = QString());
// Writes a platform app of that runtime version ("1.0", "2.0") into folder:
// a config.xml naming it, and page as its index.html. Returns the path of its
// config.xml, or an empty string when the files could not be written.
QString writePlatformApp(const QString &folder, const QByteArray &name, const QByteArray &runtimeVersion,
                         const QByteArray &page);
// A start page titled "index" holding body.
QByteArray pageOf(const QByteArray &body);

// The centre of the page element with that id, in document coordinates.
QPoint elementCentre(const JourneyFixture &program, const QString &id);

// The message box shown in the phone screen now; null when none is.
TorvalineMessageBox *shownBox(const JourneyFixture &program);
// Runs act on the phone's message box once one shows. A question runs its
// own event loop until it is answered, so the answer comes from that loop.
void whenBoxShows(const JourneyFixture &program, std::function<void(TorvalineMessageBox *box)> act);
// The title or the message text of a box.
QString boxTitle(const TorvalineMessageBox *box);
QString boxText(const TorvalineMessageBox *box);
// Clicks the button with that object name in the box's form; false when it is not shown.
bool clickBoxButton(TorvalineMessageBox *box, const char *name);
// The text window's line edit shown in the phone screen now; null when none is.
QLineEdit *shownTextLine(const JourneyFixture &program);

// The file name of the phone's skin, and the title of the page shown.
QString skinName(const JourneyFixture &program);
QString pageTitle(const JourneyFixture &program);

// Opens the device settings form with its shortcut; null when it does not show.
TorvalineDeviceUi *openDeviceForm(JourneyFixture &program);
// Chooses a device in the form, applies it and waits for the rebuilt phone's
// page; false when the form does not offer the resolution or no page came.
bool applyDevice(JourneyFixture &program, const QString &type, const QString &resolution);
// Closes the browser view as its user does: the close button on a touch
// phone, the left soft key on a non-touch one.
bool closeBrowser(JourneyFixture &program);

// Clicks the page element with that id as the phone's user does: a click or
// tap on touch phones, the four-way cursor moved onto it and OK on non-touch
// phones.
bool activateElement(JourneyFixture &program, const QString &id);
// Activates the element and waits for the page it leads to; false when no
// page came.
bool followElement(JourneyFixture &program, const QString &id);
// Presses the phone's back (the right soft key) and waits for the page
// before; false when no page came.
bool goBack(JourneyFixture &program);

} // namespace PhoneJourney

#endif
