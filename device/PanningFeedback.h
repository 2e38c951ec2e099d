#ifndef PANNINGFEEDBACK_H
#define PANNINGFEEDBACK_H

#include <QtGlobal>

class QWidget;

// The window system's overshoot feedback for a panned window, looked up by
// name at run time ("BeginPanningFeedback", "UpdatePanningFeedback",
// "EndPanningFeedback" of the "UxTheme" library). Where the library does not
// exist, as on Linux, it is unavailable and overshoot moves the viewport.
class PanningFeedback
{
public:
    // The three functions, resolved once per process; null unless all exist.
    static PanningFeedback *system();
    // Whether "BeginPanningFeedback" alone exists, which picks the default
    // spring-back time.
    static bool hasBeginPanningFeedback();

    void begin(QWidget *window);
    void update(QWidget *window, int overshootX, int overshootY);
    void end(QWidget *window);

private:
    using BeginFunction = int (*)(void *);
    using UpdateFunction = int (*)(void *, long, long, int);
    using EndFunction = int (*)(void *, int);

    PanningFeedback(BeginFunction begin, UpdateFunction update, EndFunction end);

    BeginFunction m_begin;
    UpdateFunction m_update;
    EndFunction m_end;
};

#endif
