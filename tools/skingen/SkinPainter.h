#ifndef SKINPAINTER_H
#define SKINPAINTER_H

#include "tools/skingen/SkinDesign.h"

#include <QImage>

class QPainter;

// Draws a handset picture: the "up" picture with every key at rest, or the
// "down" picture with every key pressed, from which the skin cuts out the
// key that is held.
class SkinPainter
{
public:
    explicit SkinPainter(const SkinDesign &design);

    QImage paint(bool pressed) const;

private:
    void paintBody(QPainter &p) const;
    void paintScreen(QPainter &p) const;
    void paintPad(QPainter &p, bool pressed) const;
    void paintKey(QPainter &p, const KeyDesign &key, bool pressed) const;
    void paintGlyph(QPainter &p, const KeyDesign &key, const QRectF &box, const QColor &colour) const;

    const SkinDesign &m_design;
};

#endif
