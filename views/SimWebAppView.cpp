/*
 * Gives the pages of the open web app their platform objects and fills in a saved login.
 * injectApis first asks whether the page belongs to the app; if so it adds the geolocation script,
 * the widget object and the dialog script with its style, and otherwise it only reports the page.
 * The widget object is built as script text from the app's details, its declared preferences and
 * its saved ones. The app's key is looked up at the time of each action, so the result depends on
 * which app is current then.
 */
#include "views/SimWebAppView.h"

#include "core/DialogService.h"
#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "core/TextEscape.h"
#include "core/TextFileCache.h"
#include "core/WebAppManager.h"
#include "core/WebAppMetadata.h"
#include "device/QTorvalineEvent.h"
#include "runtime/AppPages.h"
#include "runtime/GeoDialog.h"
#include "runtime/WebAppPreference.h"
#include "runtime/WebAppSettingsController.h"
#include "views/OptionsWindow.h"

#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>

namespace {

const char *const LogTag = "SimWebAppView";

// The whole text of a file; false when it cannot be opened. Every page
// gets the same platform files: they are read again only when they change.
bool readText(const QString &path, QString *text)
{
    static TextFileCache cache;
    return cache.read(path, text);
}

// The value is escaped before the quotes go round it, since a quote inside it would otherwise end
// the script string early.
QString quoted(const QString &value)
{
    return QLatin1Char('\'') + escapeJavaScriptString(value) + QLatin1Char('\'');
}

// Builds the inside of a script object: saved values a=1 and b=2 become 'a' : '1', 'b' : '2', with
// a comma after the last pair too, so that the object script's text can follow directly. No saved
// values give an empty text.
QString savedPreferencesText()
{
    QString text;
    WebAppSettingsController *settings = WebAppSettingsController::instance();
    const QMap<QString, QString> saved = settings->preferences(settings->currentAppKey());
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        text += quoted(it.key()) + QLatin1String(" : ") + quoted(it.value()) + QLatin1String(", ");
    return text;
}

// The reader keeps a line break of "config.xml" as a backslash and "n";
// the page gets the line break itself.
QString withLineBreaks(QString text)
{
    return text.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

// Joins three texts inside one pair of braces: declared values, saved values and the members from
// the object script. Script objects keep the last of two equal keys, so a declared 'a' : '1',
// followed by a saved 'a' : '2', reads as 2. No comma is added after the declared text, so it has
// to bring its own.
QString preferencesLiteral()
{
    const QString declared = widgetPreferencesText();
    const QString saved = savedPreferencesText();
    QString objectFile;
    readText(widgetObjectScriptPath(), &objectFile);
    // A saved value follows, and so overrides, the declared one of its key.
    if (!declared.isEmpty())
        return QLatin1String("widget.preferences = { ") + declared + QLatin1Char('\n') + saved + QLatin1Char('\n')
               + objectFile + QLatin1String(" };");
    return QLatin1String("widget.preferences = {") + saved + QLatin1Char('\n') + objectFile + QLatin1String("};");
}

void informUser(const QString &text)
{
    DialogService::information(nullptr, QObject::tr("Message"), text, QMessageBox::Ok);
}

// A field that says type=text wins over one without a type, even if it comes later in the page.
// The second search is there because HTML treats an input without a type as a text field. The
// result is a null element when neither exists.
QWebElement userNameField(const QWebFrame *frame)
{
    const QWebElement typed = frame->findFirstElement(QStringLiteral("input[type=text]"));
    if (!typed.isNull())
        return typed;
    for (const QWebElement &input : frame->findAllElements(QStringLiteral("input"))) {
        if (input.attribute(QStringLiteral("type")).trimmed().isEmpty())
            return input;
    }
    return QWebElement();
}

} // namespace

SimWebAppView::SimWebAppView(int mode, int resolution)
    : SimWebView(mode, resolution, nullptr)
{
}

SimWebAppView::~SimWebAppView()
{
    WriteLog(4, LogTag, "Destructing...\n");
    // The dialog is created without a parent, so the view has to delete it; it is still null if
    // geolocation was never injected.
    delete m_geoDialog;
}

bool SimWebAppView::showsAppsOwnPage() const
{
    return AppPages::ofOpenApp(WebAppManager::current()).owns(page()->mainFrame()->url());
}

void SimWebAppView::injectApis()
{
    WriteLog(4, LogTag, "injectApis...\n");
    // The platform's powers (the app's preferences, its identity, the
    // location) are the app's: a page of another site shown here, such as
    // a server's answer to a form, gets none of them.
    if (!showsAppsOwnPage()) {
        // The style sheet belongs to the page settings and outlives a page change, so the app's
        // dialog style has to be taken off here.
        page()->settings()->setUserStyleSheetUrl(QUrl());
        reportForeignPage();
        return;
    }
    // Forgetting the address lets the same foreign page be reported again after the app's own page
    // was shown in between.
    m_reportedForeignPage.clear();
    injectGeoLocationApi(true);
    injectWidgetJSObject();
    injectSMSMailToApi(true);
}

void SimWebAppView::reportForeignPage()
{
    const QWebFrame *frame = page()->mainFrame();
    const QUrl shown = frame->url();
    // Only the last reported address is kept: the same page twice in a row gives one warning, but
    // pages A, B and A again give three. Empty and blank pages are no news to the user.
    if (shown.isEmpty() || shown == QUrl(QStringLiteral("about:blank")) || shown == m_reportedForeignPage)
        return;
    m_reportedForeignPage = shown;
    const QUrl requested = frame->requestedUrl();
    const AppPages appPages = AppPages::ofOpenApp(WebAppManager::current());
    // The redirect text is used only when the address asked for was the app's own and another one
    // answered; a foreign page opened directly gets the second text.
    const QString text =
        requested != shown && appPages.owns(requested)
            ? tr("%1 was redirected to %2, which is not of the app's origin: that page gets no widget or "
                 "objWebAppPref.")
                  .arg(requested.toString(), shown.toString())
            : tr("%1 is not one of the app's pages: it gets no widget or objWebAppPref.").arg(shown.toString());
    WriteLog(1, LogTag, "%s\n", text);
    page()->mainFrame()->evaluateJavaScript(ownPageScript(QStringLiteral("console.warn(%1)").arg(quoted(text))));
}

void SimWebAppView::pageLoadFinished()
{
    fillSavedLogin();
}

bool SimWebAppView::event(QEvent *event)
{
    // The reload event has a number of its own outside Qt's list, hence the comparison as int. It
    // stops here and does not reach SimWebView.
    if (int(event->type()) == EventViewReload) {
        fillSavedLogin();
        // The controller closes the popups itself before it reloads.
        scrollToOrigin();
        return false;
    }
    return SimWebView::event(event);
}

void SimWebAppView::showDialogBox(const QString &text)
{
    page()->mainFrame()->evaluateJavaScript(
        ownPageScript(QStringLiteral("generateDialogBox('%1')").arg(escapeJavaScriptString(text))));
}

void SimWebAppView::onClearPassword()
{
    WebAppSettingsController *settings = WebAppSettingsController::instance();
    settings->askClearPassword(settings->currentAppKey());
}

void SimWebAppView::openOptionsWindow()
{
    WriteLog(4, LogTag, "openOptionsWindow...\n");
    // The window is made on first use and later only hidden, so its signals are connected once and
    // not again at each opening.
    if (!m_optionsWindow) {
        m_optionsWindow = new OptionsWindow(this, Qt::SubWindow | Qt::FramelessWindowHint);
        connect(m_optionsWindow, &OptionsWindow::windowClosed, this, &SimWebAppView::closeOptionsWindow);
        connect(m_optionsWindow, &OptionsWindow::clearPassword, this, &SimWebAppView::onClearPassword);
    }
    m_optionsWindow->show();
}

void SimWebAppView::closeOptionsWindow(const QString &)
{
    if (m_optionsWindow)
        m_optionsWindow->hide();
}

void SimWebAppView::injectGeoLocationApi(bool showErrors)
{
    WriteLog(4, LogTag, "injectGeoLocationApi...\n");
    // Without geolocation the page gets neither the script nor gdialogobj.
    if (!isGeolocationSupported())
        return;
    QString script;
    if (readText(geolocationScriptPath(), &script))
        page()->mainFrame()->evaluateJavaScript(ownPageScript(script));
    else if (showErrors)
        informUser(tr("Unable to support geolocation!"));
    // One dialog serves all pages, but it is added again each time, because a new page starts with
    // a fresh window object. The script has already run by then, so on a new page it cannot use
    // gdialogobj while it is first evaluated.
    if (!m_geoDialog)
        m_geoDialog = new GeoDialog(nullptr);
    page()->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("gdialogobj"), m_geoDialog);
}

// Builds one script whose order matters: the empty widget object comes first, then its fields,
// then the preferences, and last the unload listener that needs them. A name of Notes becomes
// widget.name = 'Notes'; height and width are passed as strings as well. The listener keeps the
// preferences object it was given, so it still saves that one if the page later assigns another to
// widget.preferences.
QString SimWebAppView::widgetScript()
{
    return QLatin1String("window.widget = {};") + QLatin1String("widget.name = ") + quoted(currentWidgetName())
           + QLatin1String(";widget.shortName = ") + quoted(currentWidgetShortName())
           + QLatin1String(";widget.id = ") + quoted(currentWidgetId())
           + QLatin1String(";widget.version = ") + quoted(currentWidgetVersion())
           + QLatin1String(";widget.author = ") + quoted(withLineBreaks(currentWidgetAuthor().trimmed()))
           + QLatin1String(";widget.authorEmail = ") + quoted(currentWidgetAuthorEmail())
           + QLatin1String(";widget.authorHref = ") + quoted(currentWidgetAuthorHref())
           + QLatin1String(";widget.description = ") + quoted(withLineBreaks(currentWidgetDescription().trimmed()))
           + QLatin1String(";widget.height = ") + quoted(currentWidgetHeight())
           + QLatin1String(";widget.width = ") + quoted(currentWidgetWidth()) + QLatin1String("; \n")
           + preferencesLiteral()
           // A listener, so that the page's own onunload neither replaces it
           // nor is replaced by it.
           + QLatin1String("(function(p){window.addEventListener('unload',function(){p.saveKeyValueOnunload();});})"
                           "(widget.preferences);");
}

void SimWebAppView::injectWidgetJSObject()
{
    WriteLog(4, LogTag, "injectWidgetJSObject...\n");
    const QString script = widgetScript();
    // The page gets the object of the app it is shown for: what it saves
    // later, even as it unloads after the next app opened, stays that app's.
    const QString key = WebAppSettingsController::instance()->currentAppKey();
    // Reloads within one app reuse the object. Another key brings a new one, and the former is not
    // deleted here, since the page before may still call it while unloading.
    if (!m_preferences || m_preferences->key() != key)
        m_preferences = new WebAppPreference(currentWidgetName(), key, this);
    // The object is added before the script runs, so the script can already call it.
    page()->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("objWebAppPref"), m_preferences);
    page()->mainFrame()->evaluateJavaScript(ownPageScript(script));
}

void SimWebAppView::injectSMSMailToApi(bool showErrors)
{
    WriteLog(4, LogTag, "injectSMSMailToApi...\n");
    QString script;
    if (readText(dialogBoxScriptPath(), &script))
        page()->mainFrame()->evaluateJavaScript(ownPageScript(script));
    else if (showErrors)
        informUser(tr("Unable to open js files!"));

    QString style;
    if (readText(dialogBoxStylePath(), &style)) {
        // A style sheet given as a data address has no folder of its own, so relative image paths
        // would lead nowhere. The word images/ is replaced whole, slash included, so
        // platformImagesPath() has to end in a slash.
        style.replace(QLatin1String("images/"), platformImagesPath());
        // Base64 keeps characters such as # and % in the style from being read as part of the
        // address.
        page()->settings()->setUserStyleSheetUrl(
            QUrl(QLatin1String("data:text/css;charset=utf-8;base64,") + QString::fromLatin1(style.toUtf8().toBase64())));
    } else if (showErrors) {
        informUser(tr("Unable to open css file"));
    }
}

void SimWebAppView::fillSavedLogin()
{
    // Another site's page may have the same two fields; it must not receive the app's login.
    if (!showsAppsOwnPage())
        return;
    // The fields come first: a page without them, as most are, leaves the
    // saved-logins database unopened until something needs it.
    const QWebFrame *frame = page()->mainFrame();
    QWebElement user = userNameField(frame);
    QWebElement password = frame->findFirstElement(QStringLiteral("input[type=password]"));
    if (user.isNull() || password.isNull())
        return;
    WebAppSettingsController *settings = WebAppSettingsController::instance();
    const LoginInfo login = settings->loginInfo(settings->currentAppKey());
    // A record with no app name, or one that is blacklisted, leaves the fields as the page made
    // them.
    if (login.webappname.isEmpty() || login.isblacklisted)
        return;
    // The attribute is only the field's default value: once the user has typed something, the
    // browser keeps showing that text.
    user.setAttribute(QStringLiteral("value"), login.username);
    password.setAttribute(QStringLiteral("value"), login.password);
}
