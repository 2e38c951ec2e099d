#ifndef SKINKEYAREA_H
#define SKINKEYAREA_H

#include <QPolygon>
#include <QString>

// One key region of a skin picture. Two points are the opposite corners of a
// rectangle; three or more are the corners of a polygon.
struct SkinKeyArea
{
    QString name;
    int keyCode = 0;
    QPolygon polygon;
    QString text; // the name when it is one character long, else empty
    bool activeWhenClosed = false;
    bool toggle = false;
    bool toggleActive = false;
};

#endif
