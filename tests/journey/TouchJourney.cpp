/*
 * Changes the selected device through the engine and plays mouse gestures on the phone's window. A
 * Finger maps page-view points to the top-level window and remembers its last point: press and
 * moveTo set it, drag starts from it and release lets go there. A gesture therefore runs press,
 * moves, release.
 */
#include "tests/journey/TouchJourney.h"

#include "tests/journey/JourneyFixture.h"

#include "core/SelectedDeviceUiData.h"
#include "core/TorvalineDeviceEngine.h"

#include <QWebView>
#include <QWindow>
#include <QtTest>

bool chooseDevice(JourneyFixture &program, const QString &deviceType, const QString &resolution)
{
    TorvalineDeviceEngine *engine = TorvalineDeviceEngine::instance();
    SelectedDeviceUiData data = engine->selected();
    // The device already selected brings no new page to wait for.
    if (data.deviceType == deviceType && data.resolution == resolution)
        return true;
    data.deviceType = deviceType;
    data.resolution = resolution;
    program.dialogs().pushButton(QMessageBox::Ok);
    program.markPage();
    engine->deviceUiChanged(data);
    return program.waitForPage();
}

// windowHandle() is null until the top-level widget has a native window, so create a Finger after
// that.
Finger::Finger(QWebView *view)
    : m_view(view)
    , m_window(view->window()->windowHandle())
{
}

QPoint Finger::inWindow(const QPoint &point) const
{
    return m_view->mapTo(m_view->window(), point);
}

void Finger::press(const QPoint &point)
{
    m_at = point;
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, inWindow(point));
}

void Finger::moveTo(const QPoint &point, int delay)
{
    m_at = point;
    QTest::mouseMove(m_window, inWindow(point), delay);
}

void Finger::drag(const QPoint &to, int steps, int delay)
{
    // Copied because moveTo overwrites m_at; x 0 to 100 in 4 steps gives 25, 50, 75, 100.
    const QPoint from = m_at;
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps, delay);
}

void Finger::release(int delay)
{
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, inWindow(m_at), delay);
}

void Finger::tap(const QPoint &point)
{
    press(point);
    release();
}
