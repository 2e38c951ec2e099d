#ifndef SKINLAYOUT_H
#define SKINLAYOUT_H

#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QTransform>

struct SkinFloatButton;

// The geometry of a skin picture turned upright or a quarter turn: where the
// key regions, the page view, the status bar and the float buttons lie.
class SkinLayout
{
public:
    // m turned into the transform that maps the picture so it starts at (0, 0).
    static QTransform pictureTransform(const QTransform &m, const QSize &picture);
    // A quarter turn against the clock.
    static QTransform landscapeRotation();
    static QRegion keyRegion(const QPolygon &polygon, const QTransform &matrix);
    // The view below a status bar of statusbarHeight pixels (0 for none).
    static QRect portraitViewGeometry(const QRect &screen, int statusbarHeight);
    static QRect landscapeViewGeometry(const QRect &screen, const QTransform &matrix, int statusbarHeight);
    static QRect statusbarGeometry(const QRect &screen, const QTransform &matrix, int statusbarHeight);
    // picture is the upright picture's size; landscape swaps its sides.
    static QRect floatButtonGeometry(const SkinFloatButton &button, const QSize &picture, bool portrait);
};

#endif
