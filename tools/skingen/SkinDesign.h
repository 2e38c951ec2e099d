#ifndef SKINDESIGN_H
#define SKINDESIGN_H

#include "tools/skingen/KeyDesign.h"
#include "tools/skingen/SkinPalette.h"

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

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
