#ifndef SKINDESIGN_H
#define SKINDESIGN_H

#include <QColor>
#include <QPointF>
#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

// One key of a handset: how it looks and the key area the skin file gives it.
struct KeyDesign
{
    enum Kind {
        Soft, Call, End, NavUp, NavDown, NavLeft, NavRight, Ok,
        Digit, Letter, Space, Backspace, Enter, Keyboard, Menu, Back
    };

    Kind kind;
    QString name;  // area name; a one-character name is also the key's text
    int code = 0;  // 0: drawn only, no key area
    QRectF box;    // where it is drawn (the d-pad keys use the pad's circle)
    QString label;
    QString letters;
    QPolygon area; // two corners of a rectangle, or a polygon
};

struct SkinPalette
{
    QColor bodyDark;
    QColor bodyLight;
    QColor rim;
    QColor faceTop;
    QColor faceBottom;
    QColor keyTop;
    QColor keyBottom;
    QColor keyText;
    QColor keyLetters;
    QColor brand;
    QColor glow; // tint of a pressed key
};

// A whole handset: its picture size, screen and keys, and what the skin file
// says about it.
struct SkinDesign
{
    QString name;
    QString description;
    QSize size;
    qreal cornerRadius = 36;
    QRect screen;
    qreal bezel = 10;
    bool landscape = false;
    SkinPalette palette;
    QPointF padCentre;
    qreal padOuter = 0;
    qreal padInner = 0;
    QVector<KeyDesign> keys;

    QString upFileName() const { return name + QStringLiteral("_up.png"); }
    QString downFileName() const { return name + QStringLiteral("_down.png"); }
    QString skinFileText() const;

    static QVector<SkinDesign> all();
};

#endif
