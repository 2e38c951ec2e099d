#include "device/DeviceSkinParameters.h"

#include "core/Diagnostics.h"
#include "core/FileHelpers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace {

// Room reserved up front for the announced areas; a larger count in a file
// still loads, it just grows the list as lines arrive.
constexpr int MaxReservedAreas = 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("DeviceSkin", text);
}

void setError(QString *errorMessage, const QString &message)
{
    if (errorMessage)
        *errorMessage = message;
}

// Area and float-button lines split at every run of blanks and tabs; a line
// that starts with a blank yields an empty first word.
QStringList splitDefinition(const QString &line)
{
    static const QRegularExpression separator(QStringLiteral("[ \t][ \t]*"));
    return line.split(separator);
}

int readKeyCode(const QString &word)
{
    if (word.left(2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
        return word.mid(2).toInt(nullptr, 16);
    return word.toInt();
}

// "x y w h"; values with fewer words are outside the format and leave the
// rectangle as it was.
// Skin coordinates lie far inside this bound; a number beyond it is taken
// at the bound, so that no edge or sum of them overflows.
const int MaxCoordinate = 1000000;

int bounded(int value)
{
    return qBound(-MaxCoordinate, value, MaxCoordinate);
}

int coordinate(const QString &word)
{
    return bounded(word.toInt());
}

QRect boundedRect(int x, int y, int width, int height)
{
    return QRect(bounded(x), bounded(y), bounded(width), bounded(height));
}

void readRect(const QStringList &words, int first, QRect *rect)
{
    if (words.size() < first + 4)
        return;
    *rect = boundedRect(words.at(first).toInt(), words.at(first + 1).toInt(), words.at(first + 2).toInt(),
                        words.at(first + 3).toInt());
}

// Skin files are the program's, but they are read as an app's files are:
// whole, bounded, and only when regular, so that a FIFO or a device in a
// file's place cannot hold the phone. A skin file is a few kilobytes and a
// picture of a phone a few hundred pixels a side.
constexpr qint64 MaxSkinFileBytes = 1024 * 1024;
constexpr qint64 MaxPictureBytes = 16 * 1024 * 1024;
constexpr int MaxPictureSide = 4096;

// The bytes of a skin file; a file of the embedded resources is read as it is.
bool readSkinFile(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    if (!path.startsWith(QLatin1Char(':')))
        return readRegularFile(path, maxBytes, bytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return false;
    *bytes = file.readAll();
    return true;
}

// Decodes the whole picture: false when its file cannot be read, when it is
// larger than a skin's picture can be, or when its data is damaged anywhere,
// not only in its header.
bool readPicture(const QString &path, QImage *image)
{
    QByteArray bytes;
    if (!readSkinFile(path, MaxPictureBytes, &bytes))
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
    // The header's size decides before any pixel is allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxPictureSide || size.height() > MaxPictureSide)
        return false;
    return reader.read(image);
}

struct ImageCheck
{
    QString *file;
    QImage *image;
    const char *missingMessage;
    bool optional;
    bool statusbar;
    bool drawnAsPixmap = false;
    bool readOnFirstUse = false;
};

QString unreadableMessage(const QString &file)
{
    return tr("The image file '%1' could not be loaded.").arg(file);
}

// The skin draws the up and down pictures as pixmaps, which premultiply a
// picture with alpha (turned sideways pixel by pixel, that gives the same
// pixels): done here, on the only copy, the pixmaps share the picture
// instead of holding a second one.
void prepareForPixmap(QImage *image)
{
    if (image->format() == QImage::Format_ARGB32)
        image->convertTo(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

bool DeviceSkinParameters::load(const QString &path, QString *errorMessage)
{
    homescreen = false;
    portrait = false;
    landscape = false;
    hasStatusbar = false;

    QString skinPath = path;
    if (skinPath.endsWith(QLatin1Char('/')))
        skinPath.chop(1);

    const QFileInfo info(skinPath);
    QString skinFile;
    if (info.isDir()) {
        folderPrefix = skinPath + QLatin1Char('/');
        skinFile = folderPrefix + info.baseName() + QLatin1String(".skin");
    } else if (info.isFile()) {
        skinFile = skinPath;
        folderPrefix = info.path() + QLatin1Char('/');
    } else {
        setError(errorMessage, tr("The skin directory '%1' does not contain a configuration file.").arg(skinPath));
        return false;
    }
    if (folderPrefix.startsWith(QLatin1Char(':')))
        folderPrefix.clear();

    QByteArray content;
    if (!readSkinFile(skinFile, MaxSkinFileBytes, &content)) {
        setError(errorMessage, tr("The skin configuration file '%1' could not be opened.").arg(skinFile));
        return false;
    }
    QTextStream stream(content);
    QString parseMessage;
    if (!parse(stream, &parseMessage)) {
        setError(errorMessage, tr("The skin configuration file '%1' could not be read: %2").arg(skinFile, parseMessage));
        return false;
    }
    return true;
}

bool DeviceSkinParameters::parse(QTextStream &stream, QString *errorMessage)
{
    screenDepth = 0;
    floatButtonCount = 0;
    hasMouseHover = true;
    int areaCount = 0;
    QStringList closedAreas;
    QStringList toggleAreas;
    QStringList toggleActiveAreas;

    QString mark;
    stream >> mark;
    if (mark == QLatin1String("[SkinFile]")) {
        QString line = stream.readLine();
        for (;;) {
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
                const int equals = line.indexOf(QLatin1Char('='));
                if (equals < 0) {
                    setError(errorMessage, tr("Syntax error: %1").arg(line));
                    return false;
                }
                const QString key = line.left(equals);
                // Leading white space of the value is skipped, but never the
                // line's last character; trailing white space stays.
                int start = equals + 1;
                while (start < line.size() - 1 && line.at(start).isSpace())
                    ++start;
                const QString value = line.mid(start);
                const QStringList words = value.split(QLatin1Char(' '));

                if (key == QLatin1String("Up")) {
                    upFile = value;
                } else if (key == QLatin1String("Down")) {
                    downFile = value;
                } else if (key == QLatin1String("Closed")) {
                    closedFile = value;
                } else if (key == QLatin1String("ClosedAreas")) {
                    closedAreas = words;
                } else if (key == QLatin1String("Screen")) {
                    readRect(words, 0, &screen);
                } else if (key == QLatin1String("ScreenDepth")) {
                    screenDepth = value.toInt();
                } else if (key == QLatin1String("BackScreen")) {
                    readRect(words, 0, &backScreen);
                } else if (key == QLatin1String("ClosedScreen")) {
                    readRect(words, 0, &closedScreen);
                } else if (key == QLatin1String("Cursor")) {
                    if (words.size() >= 3) {
                        cursorFile = words.at(0);
                        cursorHotSpot = QPoint(coordinate(words.at(1)), coordinate(words.at(2)));
                    }
                } else if (key == QLatin1String("Areas")) {
                    areaCount = value.toInt();
                } else if (key == QLatin1String("ToggleAreas")) {
                    toggleAreas = words;
                } else if (key == QLatin1String("ToggleActiveAreas")) {
                    toggleActiveAreas = words;
                } else if (key == QLatin1String("HasMouseHover")) {
                    hasMouseHover = value == QLatin1String("true") || value == QLatin1String("1");
                } else if (key == QLatin1String("Portrait")) {
                    portrait = value == QLatin1String("true");
                } else if (key == QLatin1String("Landscape")) {
                    landscape = value == QLatin1String("true");
                } else if (key == QLatin1String("Homescreen")) {
                    homescreen = value == QLatin1String("true");
                } else if (key == QLatin1String("HomescreenPortrait")) {
                    if (words.size() == 5) {
                        homescreenPortraitFile = words.at(0);
                        readRect(words, 1, &homescreenPortraitRect);
                        qCDebug(lcDevice) << homescreenPortraitFile;
                    }
                } else if (key == QLatin1String("HomescreenLandscape")) {
                    if (words.size() == 5) {
                        homescreenLandscapeFile = words.at(0);
                        readRect(words, 1, &homescreenLandscapeRect);
                        qCDebug(lcDevice) << homescreenLandscapeFile;
                    }
                } else if (key == QLatin1String("FloatButtons")) {
                    floatButtonCount = value.toInt();
                    for (int taken = 0; taken < floatButtonCount && !stream.atEnd(); ++taken) {
                        const QString definition = stream.readLine();
                        const QStringList parts = splitDefinition(definition);
                        if (parts.size() < 8) {
                            setError(errorMessage, tr("Syntax error in floating button definition: %1").arg(definition));
                            return false;
                        }
                        SkinFloatButton button;
                        button.name = parts.at(0);
                        button.keyCode = readKeyCode(parts.at(1));
                        button.position = QPoint(coordinate(parts.at(2)), coordinate(parts.at(3)));
                        button.size = QSize(coordinate(parts.at(4)), coordinate(parts.at(5)));
                        button.verticalAnchor = parts.at(6) == QLatin1String("top")
                            ? SkinFloatButton::Top : SkinFloatButton::Bottom;
                        button.horizontalAnchor = parts.at(7) == QLatin1String("left")
                            ? SkinFloatButton::Left : SkinFloatButton::Right;
                        button.style = parts.mid(8).join(QLatin1Char(' '));
                        floatButtons.append(button);
                    }
                } else if (key == QLatin1String("StatusbarPortrait")) {
                    statusbarPortraitFile = value;
                } else if (key == QLatin1String("StatusbarLandscape")) {
                    statusbarLandscapeFile = value;
                }
            }
            // A non-zero area count ends the key section: the area lines follow.
            if (areaCount != 0 || stream.atEnd())
                break;
            line = stream.readLine();
        }
    } else {
        upFile = mark;
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        stream >> downFile >> x >> y >> w >> h >> areaCount;
        screen = boundedRect(x, y, w, h);
    }

    const ImageCheck checks[] = {
        { &upFile, &upImage, QT_TRANSLATE_NOOP("DeviceSkin", "The skin \"up\" image file '%1' does not exist."), false, false, true },
        { &downFile, &downImage, QT_TRANSLATE_NOOP("DeviceSkin", "The skin \"down\" image file '%1' does not exist."), false, false, true, true },
        { &closedFile, &closedImage, QT_TRANSLATE_NOOP("DeviceSkin", "The skin \"closed\" image file '%1' does not exist."), true, false },
        { &homescreenPortraitFile, &homescreenPortraitImage, QT_TRANSLATE_NOOP("DeviceSkin", "The skin \"Homescreen Portrait\" image file '%1' does not exist."), true, false },
        { &homescreenLandscapeFile, &homescreenLandscapeImage, QT_TRANSLATE_NOOP("DeviceSkin", "The skin \"Homescreen Landscape\" image file '%1' does not exist."), true, false },
        { &cursorFile, &cursorImage, QT_TRANSLATE_NOOP("DeviceSkin", "The skin cursor image file '%1' does not exist."), true, false },
        { &statusbarPortraitFile, &statusbarPortraitImage, QT_TRANSLATE_NOOP("DeviceSkin", "The skin \"Statusbar Portrait\" image file '%1' does not exist."), true, true },
        { &statusbarLandscapeFile, &statusbarLandscapeImage, QT_TRANSLATE_NOOP("DeviceSkin", "The skin \"Statusbar Landscape\" image file '%1' does not exist."), true, true },
    };
    for (const ImageCheck &check : checks) {
        if (check.optional && check.file->isEmpty())
            continue;
        if (check.statusbar)
            hasStatusbar = true;
        *check.file = folderPrefix + *check.file;
        if (!QFileInfo(*check.file).isFile()) {
            setError(errorMessage, tr(check.missingMessage).arg(*check.file));
            return false;
        }
        if (check.readOnFirstUse) {
            // Another skin's picture, from an earlier load, must not stay.
            *check.image = QImage();
            // Decoded whole, so a picture damaged past its header fails the
            // load, but not kept: most sessions never hold a key.
            QImage decoded;
            if (!readPicture(*check.file, &decoded)) {
                setError(errorMessage, unreadableMessage(*check.file));
                return false;
            }
            continue;
        }
        if (!readPicture(*check.file, check.image)) {
            setError(errorMessage, unreadableMessage(*check.file));
            return false;
        }
        if (check.drawnAsPixmap)
            prepareForPixmap(check.image);
    }

    if (areaCount == 0)
        return true;

    areas.reserve(qBound(0, areaCount, MaxReservedAreas));
    stream.readLine();
    joystickIndex = -1;
    while (areas.size() < areaCount && !stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = splitDefinition(line);
        if (words.size() < 6) {
            setError(errorMessage, tr("Syntax error in area definition: %1").arg(line));
            return false;
        }
        SkinKeyArea area;
        area.name = words.at(0);
        if (area.name.startsWith(QLatin1Char('"')) && area.name.endsWith(QLatin1Char('"'))) {
            area.name.chop(1);
            area.name.remove(0, 1);
        }
        area.keyCode = readKeyCode(words.at(1));
        for (int i = 2; i + 1 < words.size(); i += 2)
            area.polygon.append(QPoint(coordinate(words.at(i)), coordinate(words.at(i + 1))));
        if (area.name.size() == 1)
            area.text = area.name;
        if (area.name == QLatin1String("Joystick"))
            joystickIndex = areas.size();
        area.activeWhenClosed = closedAreas.contains(area.name) || area.keyCode == Qt::Key_Flip;
        area.toggle = toggleAreas.contains(area.name);
        area.toggleActive = toggleActiveAreas.contains(area.name);
        if (area.toggle)
            toggleAreaIndexes.append(areas.size());
        areas.append(area);
    }
    if (areas.size() < areaCount)
        qCWarning(lcDevice, "%s",
                  qPrintable(tr("Mismatch in number of areas, expected %1, got %2.").arg(areaCount).arg(areas.size())));
    return true;
}

bool DeviceSkinParameters::loadDownImage(QString *errorMessage)
{
    if (!downImage.isNull())
        return true;
    if (!readPicture(downFile, &downImage)) {
        setError(errorMessage, unreadableMessage(downFile));
        return false;
    }
    prepareForPixmap(&downImage);
    return true;
}
