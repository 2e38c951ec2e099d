#ifndef SKINPALETTE_H
#define SKINPALETTE_H

#include <QColor>

// The colours of one handset.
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

#endif
