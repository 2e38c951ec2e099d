/*
 * Forwards overshoot feedback to three functions resolved by name at run time. system() builds the
 * one shared object only when all three resolve, so begin(), update() and end() call their
 * pointers without a null check.
 */
#include "device/PanningFeedback.h"

#include <QLibrary>
#include <QWidget>

namespace {

const char Library[] = "UxTheme";

void *windowHandle(QWidget *window)
{
    // The handle is that of the top-level window, whichever child widget is passed in.
    return reinterpret_cast<void *>(window->window()->winId());
}

} // namespace

PanningFeedback::PanningFeedback(BeginFunction begin, UpdateFunction update, EndFunction end)
    : m_begin(begin)
    , m_update(update)
    , m_end(end)
{
}

PanningFeedback *PanningFeedback::system()
{
    // The initializer runs once, so a failed lookup is remembered as null too, and callers must
    // test the result.
    static PanningFeedback *const feedback = []() -> PanningFeedback * {
        const auto begin = reinterpret_cast<BeginFunction>(QLibrary::resolve(Library, "BeginPanningFeedback"));
        const auto update = reinterpret_cast<UpdateFunction>(QLibrary::resolve(Library, "UpdatePanningFeedback"));
        const auto end = reinterpret_cast<EndFunction>(QLibrary::resolve(Library, "EndPanningFeedback"));
        if (!begin || !update || !end)
            return nullptr;
        return new PanningFeedback(begin, update, end);
    }();
    return feedback;
}

bool PanningFeedback::hasBeginPanningFeedback()
{
    return QLibrary::resolve(Library, "BeginPanningFeedback") != nullptr;
}

void PanningFeedback::begin(QWidget *window)
{
    m_begin(windowHandle(window));
}

void PanningFeedback::update(QWidget *window, int overshootX, int overshootY)
{
    m_update(windowHandle(window), overshootX, overshootY, 0);
}

void PanningFeedback::end(QWidget *window)
{
    m_end(windowHandle(window), 1);
}
