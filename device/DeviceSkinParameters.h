#ifndef DEVICESKINPARAMETERS_H
#define DEVICESKINPARAMETERS_H

#include "device/SkinFloatButton.h"
#include "device/SkinKeyArea.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

class QTextStream;

// What a skin folder says about its phone: the pictures, the screen, the key
// areas and float buttons, and the layouts it supports. Filled by load();
// after a failed load the record is partial and must be discarded.
struct DeviceSkinParameters
{
    QString upFile;
    QString downFile;
    QString closedFile;
    QString cursorFile;
    QString statusbarPortraitFile;
    QString statusbarLandscapeFile;
    QImage upImage;
    QImage downImage;
    QImage closedImage;
    QImage cursorImage;
    QImage statusbarPortraitImage;
    QImage statusbarLandscapeImage;
    QRect screen;
    QRect backScreen;
    QRect closedScreen;
    int screenDepth = 0;
    QPoint cursorHotSpot;
    QVector<SkinKeyArea> areas;
    int floatButtonCount = 0;
    QVector<SkinFloatButton> floatButtons;
    QList<int> toggleAreaIndexes;
    int joystickIndex = -1;
    QString folderPrefix;
    bool hasMouseHover = true;
    bool homescreen = false;
    QString homescreenLandscapeFile;
    QString homescreenPortraitFile;
    QImage homescreenPortraitImage;
    QImage homescreenLandscapeImage;
    QRect homescreenPortraitRect;
    QRect homescreenLandscapeRect;
    bool portrait = false;
    bool landscape = false;
    bool hasStatusbar = false;

    // Reads the skin at path: a skin folder (whose file is named after it) or
    // the ".skin" file itself. On failure the translated reason goes to
    // errorMessage and false is returned.
    bool load(const QString &path, QString *errorMessage);
    bool parse(QTextStream &stream, QString *errorMessage);
    // The "down" picture shows only under a pressed key: load() decodes it
    // whole to check it and leaves the pixels for this, which reads them
    // once. False, with the translated reason, when they cannot be read.
    bool loadDownImage(QString *errorMessage);
};

#endif
