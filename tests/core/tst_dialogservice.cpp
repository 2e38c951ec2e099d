/*
 * Opens real message boxes through DialogService and checks that markup in their texts appears
 * literally and that no link can be opened. Each row gives a main text and an optional detail. The
 * test arms a timer, makes the call that shows the box, and the timer's function reads the labels
 * and closes the box while that call is still running.
 */
#include "core/DialogService.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

// The program's message boxes, shown for real: the names and reasons of
// apps, pages and servers that they carry are read as the user reads them.
class tst_DialogService : public QObject
{
    Q_OBJECT

private slots:
    void outsideTextIsShownAsItIs_data();
    void outsideTextIsShownAsItIs();
};

namespace {

// The text a label puts on the screen.
QString shownText(const QLabel *label)
{
    // Follows QLabel's own rule: AutoText is rendered as rich text only if Qt::mightBeRichText()
    // says so.
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    // Rendering drops the tags, so a label that interprets "<i>x</i>" yields "x" and the
    // comparison fails.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

} // namespace

void tst_DialogService::outsideTextIsShownAsItIs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");

    const QString markup = QStringLiteral("<a href=\"http://evil.example/\">Click <b>here</b></a><img src=\"x.png\">");
    QTest::newRow("an app's content src under the fixed text")
        << QStringLiteral("Invalid Web App")
        << QStringLiteral("/apps/x/config.xml: the start file ") + markup + QStringLiteral(" does not exist.");
    // The empty detail selects warning() instead of warningWithDetail().
    QTest::newRow("a server's reason as the text") << markup << QString();
    QTest::newRow("a page's text that starts as markup") << QStringLiteral("<p>paragraph</p>") << QStringLiteral("<i>x</i>");
}

void tst_DialogService::outsideTextIsShownAsItIs()
{
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QString shownMain;
    QString shownDetail;
    // Starts as true, so the test can pass only if the timer's function ran and cleared it.
    bool linksOpen = true;
    // Has to be armed before the call below, because the function must run inside the box's own
    // event loop.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        // QMessageBox creates this label only when it has informative text. Without it shownDetail
        // stays empty, which equals the row's empty detail.
        const auto *detailLabel = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        shownMain = label ? shownText(label) : QString();
        shownDetail = detailLabel ? shownText(detailLabel) : QString();
        linksOpen = detailLabel && detailLabel->textFormat() != Qt::PlainText && detailLabel->openExternalLinks();
        box->done(QMessageBox::Ok);
    });
    if (detail.isEmpty())
        DialogService::warning(nullptr, QStringLiteral("Kordane"), text);
    else
        DialogService::warningWithDetail(nullptr, QStringLiteral("Error"), text, detail);
    QCOMPARE(shownMain, text);
    QCOMPARE(shownDetail, detail);
    QVERIFY(!linksOpen);
}

// Real widgets need a QApplication, which the guiless main does not create.
QTEST_MAIN(tst_DialogService)
#include "tst_dialogservice.moc"
