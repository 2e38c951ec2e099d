// Times a select's list on the keypad phone against the engine's own list of
// the same select in a bare web view, in one run: for selects of 10, 1,000,
// 10,000 and 100,000 options, alternating rounds open each list (OK at the
// cursor on the keypad phone, a press on the select in the bare view) and
// take the time until the list has painted; then single steps down the open
// keypad list are timed until each has painted. Medians of the rounds and
// the ratios to the bare view are printed with the goals: no slower than
// the bare view at 10,000, within a second at 100,000, a step under a
// millisecond.
//
// bench_selectlist [rounds]; everything runs off screen in this process,
// with its home and temporary folders in a private temporary folder.

#include "tests/common/QuietBenchEnvironment.h"
#include "tests/views/PageViewFixture.h"

#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "views/SimWebAppViewNonTouch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Notes when a list's rows have been painted.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->parent()
            && qobject_cast<QAbstractItemView *>(watched->parent()))
            painted = true;
        return false;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString pageWith(int options)
{
    QString html = QStringLiteral("<html><body style='margin:0'><select id='s' style='display:block;width:200px;"
                                  "height:30px;margin:0'>");
    html.reserve(options * 40);
    for (int i = 0; i < options; ++i)
        html += QStringLiteral("<option value='%1'>Option %1</option>").arg(i);
    return html + QStringLiteral("</select></body></html>");
}

void sendSkinKey(QWidget *view, int keyCode)
{
    QDeviceSkinEvent press(EventSkinKeyPress, keyCode, QString(), false);
    QApplication::sendEvent(view, &press);
    QDeviceSkinEvent release(EventSkinKeyRelease, keyCode, QString(), false);
    QApplication::sendEvent(view, &release);
}

// Runs the event loop until a list has painted; the seconds since clock started.
double untilPainted(PaintWatch &watch, const QElapsedTimer &clock)
{
    while (!watch.painted && clock.elapsed() < 120000)
        QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e9;
}

double openKeypadList(SimWebAppViewNonTouch &view, PaintWatch &watch)
{
    watch.painted = false;
    QElapsedTimer clock;
    clock.start();
    sendSkinKey(&view, PhoneKeySelect);
    return untilPainted(watch, clock);
}

void closeKeypadList(SimWebAppViewNonTouch &view)
{
    sendSkinKey(&view, PhoneKeyRightSoft);
    QCoreApplication::processEvents();
}

double openEngineList(QWebView &view, PaintWatch &watch)
{
    watch.painted = false;
    QElapsedTimer clock;
    clock.start();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
    return untilPainted(watch, clock);
}

void closeEngineList()
{
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        QCoreApplication::processEvents();
    }
}

double stepDown(SimWebAppViewNonTouch &view, PaintWatch &watch)
{
    watch.painted = false;
    QElapsedTimer clock;
    clock.start();
    sendSkinKey(&view, PhoneKeyDown);
    return untilPainted(watch, clock);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    useQuietBenchEnvironment(home.path());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    PageViewScreen screen(QStringLiteral("240x320"), QStringLiteral("Non touch"));
    SimWebAppViewNonTouch keypad(1, 0);
    screen.setView(&keypad);
    keypad.show();
    QWebView bare;
    bare.resize(keypad.size());
    bare.show();
    PaintWatch watch;
    app.installEventFilter(&watch);

    std::printf("%-9s %12s %12s %7s %12s  goal\n", "options", "keypad ms", "bare ms", "ratio", "step ms");
    for (const int options : {10, 1000, 10000, 100000}) {
        const QString html = pageWith(options);
        if (!loadHtml(&keypad, html) || !loadHtml(&bare, html)) {
            std::fprintf(stderr, "the page of %d options did not load\n", options);
            return 1;
        }
        std::vector<double> keypadTimes;
        std::vector<double> bareTimes;
        std::vector<double> steps;
        for (int round = 0; round < rounds; ++round) {
            const bool keypadFirst = round % 2 == 0;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == keypadFirst) {
                    keypadTimes.push_back(openKeypadList(keypad, watch));
                    for (int i = 0; i < 5; ++i)
                        steps.push_back(stepDown(keypad, watch));
                    closeKeypadList(keypad);
                } else {
                    bareTimes.push_back(openEngineList(bare, watch));
                    closeEngineList();
                }
            }
        }
        const double keypadMs = median(keypadTimes) * 1000;
        const double bareMs = median(bareTimes) * 1000;
        const char *goal = options == 10000 ? "ratio <= 1"
                           : options == 100000 ? "keypad < 1000 ms"
                                               : "";
        std::printf("%-9d %12.2f %12.2f %7.2f %12.3f  %s; step < 1 ms\n", options, keypadMs, bareMs,
                    bareMs > 0 ? keypadMs / bareMs : 0.0, median(steps) * 1000, goal);
        std::fflush(stdout);
    }
    return 0;
}
