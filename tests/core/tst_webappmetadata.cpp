/*
 * Checks how metadata and preferences given to a WebAppManager come back through free functions,
 * and how text is escaped for JavaScript and HTML. The manager is not passed to those functions,
 * so one must be alive and filled before they can return anything but empty text. The preference
 * and JavaScript cases also run in a real QWebPage, so the script engine judges the escaping and
 * not just an expected string.
 */
#include "core/WebAppMetadata.h"

#include "core/TextEscape.h"
#include "core/WebAppManager.h"

#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

class tst_WebAppMetadata : public QObject
{
    Q_OBJECT

private slots:
    void getters();
    void gettersWithoutMetadata();
    void preferencesText();
    void preferencesReachThePageUnchanged_data();
    void preferencesReachThePageUnchanged();
    void escapes_data();
    void escapes();
};

void tst_WebAppMetadata::getters()
{
    WebAppManager manager;
    QStringList info;
    // Each entry is named after its own index, so a getter that reads the wrong slot shows in the
    // failure which slot it read.
    for (int i = 0; i < WebAppManager::InfoCount; ++i)
        info.append(QStringLiteral("v%1").arg(i));
    manager.setWebAppInfo(info);
    QCOMPARE(currentWidgetName(), QStringLiteral("v0"));
    QCOMPARE(currentWidgetId(), QStringLiteral("v1"));
    QCOMPARE(currentWidgetVersion(), QStringLiteral("v2"));
    QCOMPARE(currentWidgetAuthor(), QStringLiteral("v7"));
    QCOMPARE(currentWidgetAuthorEmail(), QStringLiteral("v8"));
    QCOMPARE(currentWidgetAuthorHref(), QStringLiteral("v9"));
    QCOMPARE(currentWidgetDescription(), QStringLiteral("v11"));
    QCOMPARE(currentWidgetShortName(), QStringLiteral("v12"));
    QCOMPARE(currentWidgetHeight(), QStringLiteral("v13"));
    QCOMPARE(currentWidgetWidth(), QStringLiteral("v14"));
}

void tst_WebAppMetadata::gettersWithoutMetadata()
{
    // No manager exists yet, and the functions must still answer, with an empty string.
    QCOMPARE(currentWidgetName(), QString());
    QCOMPARE(widgetPreferencesText(), QString());
    WebAppManager manager;
    // With one entry instead of InfoCount, index 0 is found, while the width at index 14 lies past
    // the end and must come back empty.
    manager.setWebAppInfo({QStringLiteral("only a name")});
    QCOMPARE(currentWidgetName(), QStringLiteral("only a name"));
    QCOMPARE(currentWidgetWidth(), QString());
    QCOMPARE(widgetPreferencesText(), QString());
}

void tst_WebAppMetadata::preferencesText()
{
    WebAppManager manager;
    manager.setWidgetPreferences({{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")}});
    // The pair for b went in first, yet the text is in key order. The last pair also ends with a
    // comma and a space.
    QCOMPARE(widgetPreferencesText(), QStringLiteral("'a' : '1', 'b' : '2', "));
}

void tst_WebAppMetadata::preferencesReachThePageUnchanged_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("single quote") << "b" << "x'y";
    QTest::newRow("double quote and backslash") << "k\"ey" << "a\\b\"c";
    QTest::newRow("line breaks") << "lines" << "one\ntwo\r\nthree";
    QTest::newRow("script separators") << "sep" << QString::fromUtf8("a\u2028b\u2029c");
    QTest::newRow("closing the literal") << "evil" << "'}); alert(1); ({'";
    QTest::newRow("control character") << "tab" << QStringLiteral("a\tb") + QChar(1);
}

void tst_WebAppMetadata::preferencesReachThePageUnchanged()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    WebAppManager manager;
    manager.setWidgetPreferences({{QStringLiteral("a"), QStringLiteral("1")}, {key, value}});
    QWebPage page;
    // The key is escaped for the lookup too, or a quote in it would end the literal. Adding
    // preferences.a shows that the odd entry left its neighbour intact.
    const QString script = QStringLiteral("var preferences = {") + widgetPreferencesText()
        + QStringLiteral("}; preferences['") + escapeJavaScriptString(key) + QStringLiteral("'] + '|' + preferences.a");
    QCOMPARE(page.mainFrame()->evaluateJavaScript(script).toString(), value + QStringLiteral("|1"));
}

void tst_WebAppMetadata::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("javaScript");
    QTest::addColumn<QString>("html");
    QTest::newRow("plain") << "abc" << "abc" << "abc";
    QTest::newRow("quotes") << "'\"" << "\\'\\\"" << "&#39;&quot;";
    QTest::newRow("backslash") << "a\\b" << "a\\\\b" << "a\\b";
    QTest::newRow("line breaks") << "a\r\nb" << "a\\r\\nb" << "a\r\nb";
    QTest::newRow("separators") << QString::fromUtf8("\u2028\u2029") << "\\u2028\\u2029" << QString::fromUtf8("\u2028\u2029");
    QTest::newRow("markup") << "<b>&</b>" << "<b>&</b>" << "&lt;b&gt;&amp;&lt;/b&gt;";
}

void tst_WebAppMetadata::escapes()
{
    QFETCH(QString, text);
    QFETCH(QString, javaScript);
    QFETCH(QString, html);
    QCOMPARE(escapeJavaScriptString(text), javaScript);
    QCOMPARE(escapeHtml(text), html);
    QWebPage page;
    // The literal stands in double quotes here but in single quotes in the preferences text, so
    // both kinds need escaping.
    QCOMPARE(page.mainFrame()->evaluateJavaScript(QLatin1Char('"') + javaScript + QLatin1Char('"')).toString(), text);
}

QTEST_MAIN(tst_WebAppMetadata)
#include "tst_webappmetadata.moc"
