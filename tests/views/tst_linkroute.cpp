/*
 * Checks which route classifyLink() picks for a link, mostly from its scheme alone: one table row
 * for each case, compared by a single test without any network or view.
 */
#include "views/LinkRoute.h"

#include <QTest>
#include <QUrl>

// Needed to hold the route in a test data column.
Q_DECLARE_METATYPE(LinkRoute)

class tst_LinkRoute : public QObject
{
    Q_OBJECT

private slots:
    void classifyLink_data();
    void classifyLink();
};

void tst_LinkRoute::classifyLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<LinkRoute>("route");
    QTest::newRow("video stream") << "rtsp://media.example/clip" << LinkRoute::VideoPlayer;
    // Schemes count without regard to case; QUrl turns them to lower case when it parses the link.
    QTest::newRow("video, upper case") << "RTSP://media.example/clip" << LinkRoute::VideoPlayer;
    QTest::newRow("text message") << "sms:+4912345" << LinkRoute::DialogBox;
    QTest::newRow("mail") << "mailto:someone@example.org" << LinkRoute::DialogBox;
    QTest::newRow("web page") << "http://example.org/page" << LinkRoute::CheckWithServer;
    QTest::newRow("secure web page") << "https://example.org/file.pdf" << LinkRoute::CheckWithServer;
    QTest::newRow("web, mixed case") << "HtTpS://example.org/" << LinkRoute::CheckWithServer;
    QTest::newRow("file of the app") << "file:///apps/demo/second.html" << LinkRoute::SameView;
    QTest::newRow("script link") << "javascript:void(0)" << LinkRoute::BrowserView;
    QTest::newRow("other scheme") << "tel:+4912345" << LinkRoute::BrowserView;
    // Neither a bare "#" nor an empty link names a target, so there is nothing to open.
    QTest::newRow("fragment only") << "#" << LinkRoute::Ignore;
    QTest::newRow("empty") << "" << LinkRoute::Ignore;
}

void tst_LinkRoute::classifyLink()
{
    QFETCH(QString, link);
    QFETCH(LinkRoute, route);
    // The leading colons reach the free function, which this slot of the same name would otherwise
    // hide.
    QCOMPARE(::classifyLink(QUrl(link)), route);
}

// Runs without an application object, so the function under test must not come to need one.
QTEST_APPLESS_MAIN(tst_LinkRoute)
#include "tst_linkroute.moc"
