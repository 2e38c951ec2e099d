#ifndef KEYDESIGN_H
#define KEYDESIGN_H

#include <QPolygon>
#include <QRectF>
#include <QString>

// One key of a handset: how it looks and the key area the skin file gives it.
struct KeyDesign
{
    enum Kind {
        Soft, Call, End, NavUp, NavDown, NavLeft, NavRight, Ok,
        Digit, Letter, Space, Backspace, Enter, Keyboard, Menu, Back
    };

    Kind kind = Soft;
    QString name;  // area name; a one-character name is also the key's text
    int code = 0;  // 0: drawn only, no key area
    QRectF box;    // where it is drawn (the d-pad keys use the pad's circle)
    QString label;
    QString letters;
    QPolygon area; // two corners of a rectangle, or a polygon
};

#endif
