/*
 * Adds two objects to a web page's script window and calls them by evaluateJavaScript, so that
 * names, arguments and results are tested as page script meets them. The geolocation object's
 * answers come from a WebAppManager that each data row fills in first.
 */
#include "runtime/DefaultPage.h"
#include "runtime/GeoDialog.h"

#include "core/WebAppManager.h"

#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

// The start page's version object and the geolocation script's "gdialogobj",
// called from page script as the views add them.
class tst_PageObjects : public QObject
{
    Q_OBJECT

private slots:
    void startPageReadsTheVersion();
    void geolocationChoice_data();
    void geolocationChoice();
    void webAppNameIsSetByScript();
};

void tst_PageObjects::startPageReadsTheVersion()
{
    QWebPage page;
    page.mainFrame()->addToJavaScriptWindowObject(QStringLiteral("DefaultPage"), DefaultPage::instance());
    // The line break at the end belongs to the version text and is compared too.
    QCOMPARE(page.mainFrame()->evaluateJavaScript(QStringLiteral("DefaultPage.getVersion()")).toString(),
             QStringLiteral("2.3.0.201301251139\n"));
}

// The access setting is text and comes back as a number: "1" gives 1, while an empty text and "x"
// both give 0. The local flag alone decides between "local" and "server".
void tst_PageObjects::geolocationChoice_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("accessLocation");
    QTest::addColumn<QString>("previewType");
    QTest::addColumn<int>("accessPoint");

    QTest::newRow("server app, always allow") << false << QStringLiteral("1") << QStringLiteral("server") << 1;
    QTest::newRow("local app, never allow") << true << QStringLiteral("2") << QStringLiteral("local") << 2;
    QTest::newRow("no access setting") << true << QString() << QStringLiteral("local") << 0;
    QTest::newRow("not a number") << false << QStringLiteral("x") << QStringLiteral("server") << 0;
}

void tst_PageObjects::geolocationChoice()
{
    QFETCH(bool, local);
    QFETCH(QString, accessLocation);
    QFETCH(QString, previewType);
    QFETCH(int, accessPoint);

    // The dialog is never handed this manager, so the manager has to stay alive while the script
    // calls are made.
    WebAppManager manager;
    manager.setLocalWebApp(local);
    manager.setAccessLocation(accessLocation);

    // Declared before the page and so destroyed after it: the page never outlives the object its
    // script can reach.
    GeoDialog dialog;
    QWebPage page;
    page.mainFrame()->addToJavaScriptWindowObject(QStringLiteral("gdialogobj"), &dialog);
    QCOMPARE(page.mainFrame()->evaluateJavaScript(QStringLiteral("gdialogobj.previewType()")).toString(), previewType);
    QCOMPARE(page.mainFrame()->evaluateJavaScript(QStringLiteral("gdialogobj.getSelectedAccessPoint()")).toInt(),
             accessPoint);
}

void tst_PageObjects::webAppNameIsSetByScript()
{
    GeoDialog dialog;
    QWebPage page;
    page.mainFrame()->addToJavaScriptWindowObject(QStringLiteral("gdialogobj"), &dialog);
    QVERIFY(dialog.getWebAppName().isEmpty());
    // The script string uses double quotes because the name holds an apostrophe, which has to
    // survive the way in and back.
    page.mainFrame()->evaluateJavaScript(QStringLiteral("gdialogobj.setWebAppName(\"Ann's app\")"));
    QCOMPARE(page.mainFrame()->evaluateJavaScript(QStringLiteral("gdialogobj.getWebAppName()")).toString(),
             QStringLiteral("Ann's app"));
}

QTEST_MAIN(tst_PageObjects)
#include "tst_pageobjects.moc"
