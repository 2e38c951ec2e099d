/*
 * Runs a map window in which the user picks the location a web app gets. loadMap() asks the app's
 * page for its location and opens the local map page with it in the address. A pick comes back
 * over the publish and subscribe bus to pnSTriggered(), which shows it, stores it and hands it to
 * the app's page. The map page reaches this side through two script objects, which have to be
 * added anew whenever its window object is cleared. Without an app page, loadMap() loads nothing.
 */
#include "runtime/MapLocation.h"

#include "runtime/ChosenLocation.h"

#include "runtime/PublishAndSubscribe.h"
#include "runtime/PublishAndSubscribeProvider.h"
#include "runtime/TestConnection.h"

#include "core/Diagnostics.h"
#include "core/DialogService.h"
#include "core/Log.h"
#include "core/NetworkHelpers.h"
#include "core/Platform.h"
#include "core/TextEscape.h"

#include <QAction>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QRandomGenerator>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <limits>

namespace {

const char *const kTag = "MapLocation";

// evaluateJavaScript() returns the value of the last statement run, so the helper's location comes
// back without a return. The typeof tests make a page without the helper yield undefined instead
// of an error.
const char *const kGetLocationScript =
    " \t\t\ttry{ \t\t\t\tif(typeof torvaline != 'undefined' && typeof torvaline.helper != 'undefined' && "
    "typeof torvaline.helper._getLocation == 'function'){ \t\t\t\t\ttorvaline.helper._getLocation(); \t\t\t\t} "
    "\t\t\t}catch(e){ console.warn('Location: '+e);}";

int randomNumber()
{
    return QRandomGenerator::global()->bounded(std::numeric_limits<int>::max());
}

} // namespace

MapLocation::MapLocation(QWidget *parent)
    : TorvalineWidget(parent)
    , m_publisher(PublishAndSubscribeProvider::instance()->createPublisher())
    , m_networkTest(TestConnection::instance())
{
    WriteLog(4, kTag, "Constructing..\n");
    setupUi(this);

    // A new document starts with a cleared window object that has lost what was added before.
    // Adding the objects on this signal puts them in place before the new page's scripts run.
    QWebFrame *frame = mapWebView->page()->mainFrame();
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, &MapLocation::resetJsObjects);
    connect(PublishAndSubscribeProvider::instance(), &PublishAndSubscribeProvider::triggered, this,
            &MapLocation::pnSTriggered);
    m_publisher->setFrame(frame);
    frame->addToJavaScriptWindowObject(QStringLiteral("PublishAndSubscribe"), m_publisher);
    // Connected second, so on every clear the bus object is added before the network test.
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, &MapLocation::injectObject);
    connect(m_networkTest, &TestConnection::emitConnectionStatus, this, &MapLocation::returnConnectionState);
    connect(events_close_btn, &QPushButton::clicked, this, &QWidget::close);
    connect(events_minimize_btn, &QPushButton::clicked, this, &QWidget::close);

    frameHandle->installEventFilter(this);
    refreshProxy();
}

MapLocation::~MapLocation()
{
    WriteLog(4, kTag, "Destructing...\n");
    // The view and its frame are destroyed after this body, with the child widgets; the publisher
    // is parted from the frame while it still exists.
    m_publisher->setFrame(nullptr);
}

QWebPage *MapLocation::webPage() const
{
    return m_appPage;
}

QWebView *MapLocation::mapView() const
{
    return mapWebView;
}

QString MapLocation::statusText() const
{
    return locationLabel->text();
}

// Runs a function that the map page has to define, as the two methods below do. The result is
// dropped, so a page without that function gives the caller no sign.
void MapLocation::setAsCurrentMapLocation()
{
    mapWebView->page()->mainFrame()->evaluateJavaScript(QStringLiteral("setLocation();"));
}

void MapLocation::gotoMyMapLocation()
{
    mapWebView->page()->mainFrame()->evaluateJavaScript(QStringLiteral("resetMap();"));
}

void MapLocation::moveMapLocationMarker()
{
    mapWebView->page()->mainFrame()->evaluateJavaScript(QStringLiteral("setMarkerLocation();"));
}

// Setting the same page again does nothing. For another page the map view reloads the address it
// already has; this does not ask the new app for its location, as loadMap() does.
void MapLocation::setTorvalineWebPage(QWebPage *page)
{
    const bool changed = m_appPage != page;
    m_appPage = page;
    if (changed)
        mapWebView->pageAction(QWebPage::Reload)->trigger();
}

void MapLocation::resetJsObjects()
{
    QWebFrame *frame = mapWebView->page()->mainFrame();
    m_publisher->setFrame(frame);
    frame->addToJavaScriptWindowObject(QStringLiteral("PublishAndSubscribe"), m_publisher);
}

void MapLocation::injectObject()
{
    mapWebView->page()->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("TestNetwork"), m_networkTest);
}

// Both undefined and null come back as an invalid value, so callers need to test only isValid().
QVariant MapLocation::appLocation() const
{
    if (!m_appPage)
        return QVariant();
    const QVariant result =
        m_appPage->mainFrame()->evaluateJavaScript(ownPageScript(QLatin1String(kGetLocationScript)));
    return result.isValid() && !result.isNull() ? result : QVariant();
}

void MapLocation::loadMap()
{
    if (!m_appPage)
        return;
    const QVariant location = appLocation();
    QUrl url = QUrl::fromLocalFile(Platform::programFolder() + QStringLiteral("/maps/qalo-map.html"));
    if (location.isValid()) {
        // For the location 13.4,52.5 and the number 77 the query is 13.4,52.5,77. The random
        // number makes a repeated load for the same place ask for a different address.
        url.setQuery(location.toString() + QLatin1Char(',') + QString::number(randomNumber()));
        qCDebug(lcRuntime) << "Val : " << location.toString() + QLatin1Char(',') + QString::number(randomNumber());
    }
    WriteLog(4, kTag, "loading %s\n", url.toString());
    mapWebView->load(url);
}

void MapLocation::refreshProxy()
{
    locationLabel->clear();
    const QNetworkProxy proxy = proxyFromSettings();
    // This switches the whole process, not just this view, to the system's proxy settings. The
    // proxy is set before loadMap(), so that the map's own requests already use it.
    if (proxy.type() == QNetworkProxy::DefaultProxy)
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    mapWebView->page()->networkAccessManager()->setProxy(proxy);
    loadMap();
}

void MapLocation::showLocation(const QString &latitude, const QString &longitude)
{
    locationLabel->setText(tr("Current location: ") + tr("Latitude: ") + latitude + QLatin1Char(' ')
                           + tr("Longitude: ") + longitude);
}

void MapLocation::pnSTriggered(const QString &inter, const QVariant &dataMap)
{
    if (inter == QLatin1String("com.orvel.SAPI.events")) {
        if (dataMap.type() != QVariant::Map)
            return;
        const QVariantMap event = dataMap.toMap();
        const QVariant data = event.value(QStringLiteral("data"));
        if (event.value(QStringLiteral("id")).toString() != QLatin1String("location-changed")
            || data.type() != QVariant::Map)
            return;
        qCDebug(lcRuntime) << "Location data changed";
        const QVariantMap position = data.toMap();
        const QString latitude = position.value(QStringLiteral("Latitude")).toString();
        const QString longitude = position.value(QStringLiteral("Longitude")).toString();
        showLocation(latitude, longitude);
        // The pick holds for the app until the user picks again.
        ChosenLocation::store(ChosenLocation::currentApp(), longitude, latitude);
        // Both values go into single-quoted script texts; unescaped, a quote in one would end the
        // text early. The longitude comes first here too.
        if (m_appPage) {
            m_appPage->mainFrame()->evaluateJavaScript(
                ownPageScript(QStringLiteral("_setCurrentMapPosition('") + escapeJavaScriptString(longitude)
                              + QStringLiteral("', '") + escapeJavaScriptString(latitude) + QStringLiteral("');")));
        }
    } else if (inter == QLatin1String("com.orvel.SAPI.location.searchResults")) {
        // A value that is no map (a list, a text) is not an empty result.
        if (dataMap.type() == QVariant::Map && dataMap.toMap().isEmpty())
            DialogService::information(mapWebView, tr("Search result"), tr("Your query did not return any result"),
                                       QMessageBox::Ok);
    }
}

void MapLocation::returnConnectionState(int status, const QString &callbackName)
{
    // A status of 0 without an app page takes the other branch, as there is no page to ask for a
    // location.
    if (m_appPage && status == 0) {
        const QVariant location = appLocation();
        if (location.isValid()) {
            // "longitude,latitude"; without a latitude the label stays as it is.
            const QStringList parts = location.toString().split(QLatin1Char(','));
            if (parts.size() >= 2)
                showLocation(parts.at(1), parts.at(0));
        }
    } else {
        // A test stopped for its size or its time says so; other failures clear the label.
        locationLabel->setText(m_networkTest->stopReason());
    }
    // Reached from both branches, so the map page is told of failures too: a callback named done
    // and a status of 0 run done(0).
    mapWebView->page()->mainFrame()->evaluateJavaScript(callbackName + QLatin1Char('(') + QString::number(status)
                                                        + QLatin1Char(')'));
}
