#ifndef SKINFLOATBUTTON_H
#define SKINFLOATBUTTON_H

#include <QPoint>
#include <QSize>
#include <QString>

// A small button that floats over the skin picture at a fixed distance from
// two of its edges.
struct SkinFloatButton
{
    enum VerticalAnchor { Top = 0, Bottom = 1 };
    enum HorizontalAnchor { Left = 0, Right = 1 };

    QString name;
    int keyCode = 0;
    QPoint position;
    QSize size;
    int verticalAnchor = Top;
    int horizontalAnchor = Left;
    QString style;
};

#endif
