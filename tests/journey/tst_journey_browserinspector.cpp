#include "tests/common/HeadlessChromium.h"
#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/InspectorSocket.h"
#include "workbench/TorvalineControlPanel.h"

#include <QHash>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

using namespace PhoneJourney;

namespace {

const char kMarker[] = "journey-marker-17";

// An expression on the interface, which runs in a frame of the inspector
// page: `w` is that frame's window.
QString onInterface(const QString &body)
{
    return QStringLiteral("(function (w) { if (!w) return null; %1 })"
                          "((document.getElementById('frontend') || {}).contentWindow)")
        .arg(body);
}

// The Elements panel of the interface shows the app's document.
bool showsTheApp(BrowserControl *control)
{
    return QTest::qWaitFor(
        [control] {
            return control
                ->evaluate(onInterface(QStringLiteral(
                    "if (!w.WebInspector || !w.WebInspector.domTreeManager) return false;"
                    "w.WebInspector.showElementsTab(); var tree = w.document.querySelector('.tree-outline.dom');"
                    "return !!tree && tree.textContent.indexOf('%1') >= 0;")
                               .arg(QLatin1String(kMarker))))
                .toBool();
        },
        kOutsideProcessWaitMs);
}

QString statusOf(BrowserControl *control)
{
    return control->evaluate(QStringLiteral("(document.getElementById('status') || {}).textContent || ''")).toString();
}

// The index page is shown; the user clicks its "Web Inspector" link.
bool followInspectorLink(BrowserControl *control)
{
    QJsonObject link;
    if (!QTest::qWaitFor(
            [&] {
                link = control
                           ->evaluate(QStringLiteral(
                               "(function () { var a = document.getElementById('inspector');"
                               " if (document.readyState !== 'complete' || !a) return null;"
                               " var box = a.getBoundingClientRect(); return {x: box.left + 5, y: box.top + box.height / 2}; })()"))
                           .toObject();
                return !link.isEmpty();
            },
            kOutsideProcessWaitMs))
        return false;
    control->click(QPointF(link.value("x").toDouble(), link.value("y").toDouble()));
    return QTest::qWaitFor(
        [control] {
            return control->evaluate(QStringLiteral("location.pathname")).toString().endsWith(
                QLatin1String("/inspector.html"));
        },
        kOutsideProcessWaitMs);
}

} // namespace

// A developer inspects the app on the phone from a current browser: the
// debug server's index page, its "Web Inspector" link. A second inspector
// opened while the first is attached takes the app, and the first says so;
// one left with the browser's back button lets the app go at once, and the
// link followed again attaches from the browser's cache.
class tst_JourneyBrowserInspector : public QObject
{
    Q_OBJECT

private slots:
    void newestInspectorTakesTheApp();
};

void tst_JourneyBrowserInspector::newestInspectorTakesTheApp()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writePlatformApp(folder.filePath(QStringLiteral("app")), "Inspected", "1.0",
                                             pageOf(QByteArray("<p id=\"") + kMarker + "\">inspected</p>\n"))));
    HttpServer *server = program.panel()->debugAgent()->httpServer();
    InspectorSocket *socket = server->inspectorSocket();
    QSignalSpy attached(program.panel()->debugAgent(), &DebugAgent::browserInspectorAttached);
    const QString index = QStringLiteral("http://127.0.0.1:%1/").arg(server->serverPort());

    // The program's files that carry a lifetime are stale at once here, as
    // they are an hour later; those the index links to stay the browser's.
    server->setResourceMaxAge(0);

    HeadlessChromium browser;
    if (!browser.start(index))
        QSKIP("No display-less browser could start");
    BrowserControl *first = browser.control();
    QVERIFY(followInspectorLink(first));
    QVERIFY(showsTheApp(first));
    QTRY_VERIFY(socket->isAttached());

    // A second tab, while the first is attached: it shows the app, and the
    // first says that another inspector has it.
    const std::unique_ptr<BrowserControl> second = browser.openTab(index);
    QVERIFY(second);
    QVERIFY(followInspectorLink(second.get()));
    QVERIFY(showsTheApp(second.get()));
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(first).contains(QStringLiteral("another Web Inspector has the web app")),
                             kOutsideProcessWaitMs);
    QCOMPARE(attached.size(), 2);

    QHash<QString, QString> interfaceRequests;
    QStringList fetchedAgain;
    second->onEvent([&](const QString &method, const QJsonObject &params) {
        const QString id = params.value("requestId").toString();
        const QString url = params.value("request").toObject().value("url").toString();
        if (method == QLatin1String("Network.requestWillBeSent") && url.contains(QLatin1String("/webkit/inspector/")))
            interfaceRequests.insert(id, url);
        else if (method == QLatin1String("Network.loadingFinished") && interfaceRequests.contains(id)
                 && params.value("encodedDataLength").toDouble() > 0)
            fetchedAgain.append(interfaceRequests.value(id));
    });
    QVERIFY(second->call(QStringLiteral("Network.enable")));

    // The second goes back to the index page: the app is free at once.
    second->evaluate(QStringLiteral("history.back(); true"));
    QTRY_VERIFY_WITH_TIMEOUT(!socket->isAttached(), 5000);
    // The link followed again attaches, from the browser's cache, and so
    // once more after another round.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(followInspectorLink(second.get()));
        QVERIFY(showsTheApp(second.get()));
        QTRY_VERIFY(socket->isAttached());
        if (round == 0) {
            second->evaluate(QStringLiteral("history.back(); true"));
            QTRY_VERIFY_WITH_TIMEOUT(!socket->isAttached(), 5000);
        }
    }
    QVERIFY(second->call(QStringLiteral("Network.disable")));
    second->onEvent(nullptr);
    QVERIFY(interfaceRequests.size() > 100);
    QVERIFY2(fetchedAgain.isEmpty(), qPrintable(QString::number(fetchedAgain.size()) + QLatin1Char(' ')
                                                + fetchedAgain.mid(0, 5).join(QLatin1Char(' '))));
}

JOURNEY_MAIN(tst_JourneyBrowserInspector)
#include "tst_journey_browserinspector.moc"
