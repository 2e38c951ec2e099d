/*
 * Both helpers let child() create, name and place the widget and then set only its look; a parent
 * that is not null owns the result, as usual in Qt.
 */
#include "core/FormBuilding.h"

#include <QFrame>
#include <QLabel>

namespace FormBuilding {

QFrame *panel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *frame = child<QFrame>(parent, name, geometry);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QLabel *topLeftLabel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *label = child<QLabel>(parent, name, geometry);
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace FormBuilding
