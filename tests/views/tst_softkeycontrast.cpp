#include "tests/views/PageViewFixture.h"

#include "views/SimBrowserViewNonTouch.h"
#include "views/SimWebAppViewNonTouch.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// Relative luminance of a colour, as the web's contrast rules define it.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(double a, double b)
{
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

// The worst contrast between a label's text and any pixel of the bar behind
// it: the text colour is the pixel that changes most when the text is drawn.
double worstContrast(QLabel *label)
{
    // The bar draws the label's background: grab the label's place on it.
    QWidget *bar = label->parentWidget();
    const QString text = label->text();
    label->setText(QString());
    const QImage bare = bar->grab(label->geometry()).toImage();
    label->setText(text);
    const QImage written = bar->grab(label->geometry()).toImage();
    double textLuminance = 0;
    double largestChange = -1;
    for (int y = 0; y < written.height(); ++y) {
        for (int x = 0; x < written.width(); ++x) {
            const double change = std::abs(luminance(written.pixel(x, y)) - luminance(bare.pixel(x, y)));
            if (change > largestChange) {
                largestChange = change;
                textLuminance = luminance(written.pixel(x, y));
            }
        }
    }
    double worst = 21;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x)
            worst = qMin(worst, contrast(textLuminance, luminance(bare.pixel(x, y))));
    }
    return worst;
}

} // namespace

// The soft-key labels of the keypad phones' views are readable on their bar.
class tst_SoftKeyContrast : public QObject
{
    Q_OBJECT

private slots:
    void labelsStandOutFromTheBar_data();
    void labelsStandOutFromTheBar();
};

void tst_SoftKeyContrast::labelsStandOutFromTheBar_data()
{
    QTest::addColumn<bool>("browser");
    QTest::addColumn<int>("resolution");
    QTest::newRow("web-app view 240x320") << false << 0;
    QTest::newRow("web-app view 320x240") << false << 1;
    QTest::newRow("browser view 240x320") << true << 0;
}

void tst_SoftKeyContrast::labelsStandOutFromTheBar()
{
    QFETCH(bool, browser);
    QFETCH(int, resolution);
    PageViewScreen screen(resolution == 0 ? QStringLiteral("240x320") : QStringLiteral("320x240"),
                          QStringLiteral("Non touch"));
    std::unique_ptr<SimWebView> view;
    if (browser)
        view = std::make_unique<SimBrowserViewNonTouch>(1, resolution);
    else
        view = std::make_unique<SimWebAppViewNonTouch>(1, resolution);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    int checked = 0;
    for (const char *name : {"m_nonTouchLeftButton", "m_nonTouchRightButton"}) {
        auto *label = view->findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label, name);
        if (label->text().isEmpty())
            label->setText(QStringLiteral("Back"));
        const double ratio = worstContrast(label);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(QLatin1String(name)).arg(ratio)));
        ++checked;
    }
    QCOMPARE(checked, 2);
}

QTEST_MAIN(tst_SoftKeyContrast)
#include "tst_softkeycontrast.moc"
