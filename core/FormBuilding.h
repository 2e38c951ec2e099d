#ifndef KORDANE_CORE_FORMBUILDING_H
#define KORDANE_CORE_FORMBUILDING_H

#include <QLatin1String>
#include <QRect>

class QFrame;
class QLabel;
class QWidget;

// The steps the simulator's windows repeat when they build their forms in
// code: each widget gets the object name its style sheet and its tests look
// for, and a fixed place in its parent.
namespace FormBuilding {

template <typename T>
T *child(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// A raised, styled frame: the pieces of a window's painted border and body.
QFrame *panel(QWidget *parent, const char *name, const QRect &geometry);

// A label whose text starts at its top left corner, as titles and status lines do.
QLabel *topLeftLabel(QWidget *parent, const char *name, const QRect &geometry);

} // namespace FormBuilding

#endif
