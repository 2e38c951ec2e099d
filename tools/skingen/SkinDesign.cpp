/*
 * Builds four handset designs in code and turns a design into the text of its skin file. Each
 * design function sets the body, screen and palette, then adds keys in pixel coordinates, either
 * by hand or through helpers that divide a rectangle or a circle among several keys. key() derives
 * a rectangular key area from the drawing box, and the pad helper replaces it with a polygon.
 * skinFileText() reads the finished fields, so moving a box in a design moves its key area as
 * well.
 */
#include "tools/skingen/SkinDesign.h"

#include <QtMath>

namespace {

// skinFileText() prints codes in base 16, so these values appear in the skin file with the same
// digits as here.
constexpr int LeftSoftKey = 0x1100004;
constexpr int RightSoftKey = 0x1100005;
constexpr int KeyboardKey = 0x1100008;
constexpr int SelectKey = 0x1100009;
constexpr int RightKey = 0x1100011;
constexpr int LeftKey = 0x1100012;
constexpr int DownKey = 0x1100013;
constexpr int UpKey = 0x1100014;

// A rectangle area is written as its two opposite corners, both inside.
QPolygon rectArea(const QRectF &box)
{
    // toRect() rounds to whole pixels and bottomRight() is the last pixel inside, so a box at 18,
    // 408 of 68 by 24 gives the corners 18, 408 and 85, 431.
    const QRect r = box.toRect();
    return QPolygon(QVector<QPoint>{ r.topLeft(), r.bottomRight() });
}

// Angles run anticlockwise from the right. The sine is negated because y grows downwards: with
// centre 144, 458 and radius 50, 90 degrees gives 144, 408.
QPointF onCircle(const QPointF &centre, qreal radius, qreal degrees)
{
    const qreal a = qDegreesToRadians(degrees);
    return centre + QPointF(radius * qCos(a), -radius * qSin(a));
}

// The quarter of the pad's ring around `degrees` (0 right, 90 up).
QPolygon padArea(const QPointF &centre, qreal inner, qreal outer, qreal degrees)
{
    QPolygon polygon;
    // Seven points trace the outer arc. The angles are whole numbers, which qreal holds exactly,
    // so the <= test does reach the last one and neighbouring quarters meet on the same diagonal.
    for (qreal a = degrees - 45; a <= degrees + 45; a += 15)
        polygon << onCircle(centre, outer, a).toPoint();
    // The inner arc is walked backwards so that the outline does not cross itself. Steps twice as
    // wide give four points, eleven for the whole quarter.
    for (qreal a = degrees + 45; a >= degrees - 45; a -= 30)
        polygon << onCircle(centre, inner, a).toPoint();
    return polygon;
}

QPolygon okArea(const QPointF &centre, qreal radius)
{
    QPolygon polygon;
    // Stopping short of 360 gives twelve points without repeating the first.
    for (qreal a = 0; a < 360; a += 30)
        polygon << onCircle(centre, radius, a).toPoint();
    return polygon;
}

KeyDesign key(KeyDesign::Kind kind, const QString &name, int code, const QRectF &box,
              const QString &label = QString(), const QString &letters = QString())
{
    KeyDesign k;
    k.kind = kind;
    k.name = name;
    k.code = code;
    k.box = box;
    k.label = label;
    k.letters = letters;
    // A key with code 0 keeps an empty area and is skipped by skinFileText(); the Call and End
    // keys are made this way.
    if (code != 0)
        k.area = rectArea(box);
    return k;
}

void addPad(SkinDesign &design, const QPointF &centre, qreal outer, qreal inner)
{
    design.padCentre = centre;
    design.padOuter = outer;
    design.padInner = inner;
    const QRectF box(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    struct Direction { KeyDesign::Kind kind; const char *name; int code; qreal degrees; };
    const Direction directions[] = {
        { KeyDesign::NavUp, "Up", UpKey, 90 },
        { KeyDesign::NavDown, "Down", DownKey, 270 },
        { KeyDesign::NavLeft, "Left", LeftKey, 180 },
        { KeyDesign::NavRight, "Right", RightKey, 0 },
    };
    for (const Direction &d : directions) {
        KeyDesign k = key(d.kind, QString::fromLatin1(d.name), d.code, box);
        // The four arrows share the box of the whole pad, so the rectangles made by key() would
        // coincide. Each must be replaced by its own quarter of the ring.
        k.area = padArea(centre, inner, outer, d.degrees);
        design.keys << k;
    }
    KeyDesign ok = key(KeyDesign::Ok, QStringLiteral("Ok"), SelectKey,
                       QRectF(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner), QStringLiteral("OK"));
    // The OK area uses the radius where the ring quarters end, so the middle of the pad belongs to
    // this key.
    ok.area = okArea(centre, inner);
    design.keys << ok;
}

// The twelve keys of a phone keypad, each typing its digit or sign.
void addKeypad(SkinDesign &design, const QRectF &bounds, qreal rowGap, qreal columnGap)
{
    static const char *const labels[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#" };
    static const char *const letters[] = { "", "abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz", "+", "", "" };
    // Three columns have two gaps between them and four rows have three. Bounds of 256 by 146 with
    // gaps of 6 and 8 give keys of 80 by 32; "5" is index 4, so row 1, column 1, at 104, 562.
    const qreal width = (bounds.width() - 2 * columnGap) / 3;
    const qreal height = (bounds.height() - 3 * rowGap) / 4;
    for (int i = 0; i < 12; ++i) {
        const QRectF box(bounds.x() + (i % 3) * (width + columnGap), bounds.y() + (i / 3) * (height + rowGap),
                         width, height);
        const QString label = QString::fromLatin1(labels[i]);
        // The code is the character itself, so "5" gets 0x35.
        design.keys << key(KeyDesign::Digit, label, label.at(0).unicode(), box, label, QString::fromLatin1(letters[i]));
    }
}

// A small QWERTY keyboard: three rows of ten keys and a row with the
// keyboard key and the space bar.
void addQwerty(SkinDesign &design, const QRectF &bounds, qreal gap)
{
    // One column's pitch, key plus gap. Ten keys have only nine gaps, so one more is added before
    // dividing: a width of 328 with gap 4 gives a pitch of 33.2 and keys 29.2 wide.
    const qreal unit = (bounds.width() + gap) / 10;
    const qreal height = (bounds.height() - 3 * gap) / 4;
    // A wide key also covers the gaps between the columns it spans; only the gap after its last
    // column is taken off.
    const auto box = [&](int row, int column, int span) {
        return QRectF(bounds.x() + column * unit, bounds.y() + row * (height + gap), span * unit - gap, height);
    };
    const QString rows[] = { QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"), QStringLiteral("zxcvbnm,.") };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < rows[row].size(); ++column) {
            const QString name = rows[row].mid(column, 1);
            const QChar c = name.at(0);
            // Qt key codes for letters are those of the capitals, so "q" gets 0x51 while its name
            // and label stay lower case. The comma and full stop keep their own codes.
            const int code = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            design.keys << key(KeyDesign::Letter, name, code, box(row, column, 1), name);
        }
    }
    // The second and third rows hold nine characters each, which leaves column 9 free for
    // Backspace and Enter. A tenth character in either string would land on top of them.
    design.keys << key(KeyDesign::Backspace, QStringLiteral("Backspace"), Qt::Key_Backspace, box(1, 9, 1));
    design.keys << key(KeyDesign::Enter, QStringLiteral("Enter"), Qt::Key_Return, box(2, 9, 1));
    design.keys << key(KeyDesign::Keyboard, QStringLiteral("Keyboard"), KeyboardKey, box(3, 0, 2));
    // Two columns for the keyboard key and eight for the space bar fill the ten, so the bar ends
    // level with the rows above.
    design.keys << key(KeyDesign::Space, QStringLiteral("Space"), Qt::Key_Space, box(3, 2, 8));
}

SkinDesign candyBarNonTouch()
{
    SkinDesign d;
    d.name = QStringLiteral("vesk_240x320_nt");
    d.description = QStringLiteral("240x320 non-touch candy bar: soft keys, call and end keys, four-way pad, keypad");
    d.size = QSize(288, 718);
    d.cornerRadius = 40;
    d.screen = QRect(24, 64, 240, 320);
    // The colours are matched by position, so the order must be the same in each design.
    d.palette = { QColor("#1e2126"), QColor("#4a4f57"), QColor("#0d0f12"), QColor("#34383f"), QColor("#25282d"),
                  QColor("#50555e"), QColor("#30343a"), QColor("#f2f4f7"), QColor("#9aa3ad"), QColor("#aab2bb"),
                  QColor("#4fb3ff") };
    d.keys << key(KeyDesign::Soft, QStringLiteral("LeftSoft"), LeftSoftKey, QRectF(18, 408, 68, 24));
    d.keys << key(KeyDesign::Soft, QStringLiteral("RightSoft"), RightSoftKey, QRectF(202, 408, 68, 24));
    d.keys << key(KeyDesign::Call, QStringLiteral("Call"), 0, QRectF(18, 466, 68, 34));
    d.keys << key(KeyDesign::End, QStringLiteral("End"), 0, QRectF(202, 466, 68, 34));
    // The pad spans x from 94 to 194, which leaves 8 pixels to the keys on either side, and ends
    // at y 508, above the keypad at 524.
    addPad(d, QPointF(144, 458), 50, 20);
    addKeypad(d, QRectF(16, 524, 256, 146), 6, 8);
    d.keys << key(KeyDesign::Keyboard, QStringLiteral("Keyboard"), KeyboardKey, QRectF(114, 682, 60, 20));
    return d;
}

SkinDesign candyBarTouchAndType()
{
    SkinDesign d;
    d.name = QStringLiteral("vesk_240x320_tt");
    d.description = QStringLiteral("240x320 touch and type: touch screen, soft keys, keyboard key, call and end keys, keypad");
    d.size = QSize(288, 650);
    d.cornerRadius = 40;
    d.screen = QRect(24, 60, 240, 320);
    d.palette = { QColor("#aeb4bc"), QColor("#f4f5f7"), QColor("#7d848d"), QColor("#fbfbfc"), QColor("#e2e5e9"),
                  QColor("#ffffff"), QColor("#dde1e6"), QColor("#2a2e33"), QColor("#7b838c"), QColor("#6f7782"),
                  QColor("#2f8cff") };
    // Three keys of 76 with gaps of 12 run from 18 to 270, leaving the same margin of 18 on both
    // sides of the 288 wide body.
    d.keys << key(KeyDesign::Soft, QStringLiteral("LeftSoft"), LeftSoftKey, QRectF(18, 402, 76, 26));
    d.keys << key(KeyDesign::Keyboard, QStringLiteral("Keyboard"), KeyboardKey, QRectF(106, 402, 76, 26));
    d.keys << key(KeyDesign::Soft, QStringLiteral("RightSoft"), RightSoftKey, QRectF(194, 402, 76, 26));
    d.keys << key(KeyDesign::Call, QStringLiteral("Call"), 0, QRectF(18, 438, 122, 34));
    d.keys << key(KeyDesign::End, QStringLiteral("End"), 0, QRectF(148, 438, 122, 34));
    addKeypad(d, QRectF(16, 484, 256, 146), 6, 8);
    return d;
}

SkinDesign fullTouch()
{
    SkinDesign d;
    d.name = QStringLiteral("vesk_240x400_ft");
    d.description = QStringLiteral("240x400 full touch slab: touch screen, options, keyboard and back keys; turns to landscape");
    d.size = QSize(272, 540);
    d.cornerRadius = 34;
    d.screen = QRect(16, 62, 240, 400);
    d.bezel = 8;
    // This is the one design that sets the flag, which adds the Landscape line to its skin file.
    d.landscape = true;
    d.palette = { QColor("#0b0c0e"), QColor("#34383d"), QColor("#000000"), QColor("#181a1d"), QColor("#0e0f11"),
                  QColor("#26292d"), QColor("#15171a"), QColor("#d7dde4"), QColor("#7f8790"), QColor("#8b939c"),
                  QColor("#3ec1ff") };
    // Menu and Back differ from soft keys in kind alone: they keep the soft keys' names and codes,
    // so their areas read the same in the skin file.
    d.keys << key(KeyDesign::Menu, QStringLiteral("LeftSoft"), LeftSoftKey, QRectF(26, 482, 60, 32));
    d.keys << key(KeyDesign::Keyboard, QStringLiteral("Keyboard"), KeyboardKey, QRectF(106, 482, 60, 32));
    d.keys << key(KeyDesign::Back, QStringLiteral("RightSoft"), RightSoftKey, QRectF(186, 482, 60, 32));
    return d;
}

SkinDesign messengerNonTouch()
{
    SkinDesign d;
    d.name = QStringLiteral("vesk_320x240_nt");
    d.description = QStringLiteral("320x240 non-touch messenger: wide screen, soft keys, call and end keys, four-way pad, QWERTY keyboard");
    d.size = QSize(368, 540);
    d.cornerRadius = 34;
    d.screen = QRect(24, 42, 320, 240);
    d.palette = { QColor("#1b2e42"), QColor("#52749a"), QColor("#0e1a27"), QColor("#2d4762"), QColor("#1f3449"),
                  QColor("#eef1f4"), QColor("#c3cbd4"), QColor("#1b2733"), QColor("#5b6b7a"), QColor("#c9d6e2"),
                  QColor("#e07800") };
    d.keys << key(KeyDesign::Soft, QStringLiteral("LeftSoft"), LeftSoftKey, QRectF(18, 314, 64, 22));
    d.keys << key(KeyDesign::Soft, QStringLiteral("RightSoft"), RightSoftKey, QRectF(286, 314, 64, 22));
    d.keys << key(KeyDesign::Call, QStringLiteral("Call"), 0, QRectF(18, 346, 64, 30));
    d.keys << key(KeyDesign::End, QStringLiteral("End"), 0, QRectF(286, 346, 64, 30));
    // The pad ends at y 382, 10 pixels above the keyboard's bounds.
    addPad(d, QPointF(184, 346), 36, 14);
    addQwerty(d, QRectF(20, 392, 328, 124), 4);
    return d;
}

QString areaName(const QString &name)
{
    // One-character names are quoted, so "#" is not read as a comment.
    return name.size() == 1 ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}

} // namespace

QString SkinDesign::skinFileText() const
{
    // The areas are gathered first because their number is written ahead of them. The pointers
    // stay valid as keys does not change in this const method.
    QVector<const KeyDesign *> areaKeys;
    for (const KeyDesign &k : keys) {
        if (k.code != 0)
            areaKeys << &k;
    }
    QString text;
    text += QStringLiteral("[SkinFile]\n");
    // The description must be a single line, since only its start is marked as a comment, and
    // needs no full stop of its own.
    text += QStringLiteral("# %1.\n").arg(description);
    text += QStringLiteral("# Made by tools/skingen: change the generator and run it again, not this file.\n");
    text += QStringLiteral("Up=%1\n").arg(upFileName());
    text += QStringLiteral("Down=%1\n").arg(downFileName());
    text += QStringLiteral("Screen=%1 %2 %3 %4\n").arg(screen.x()).arg(screen.y()).arg(screen.width()).arg(screen.height());
    text += QStringLiteral("Portrait=true\n");
    if (landscape)
        text += QStringLiteral("Landscape=true\n");
    text += QStringLiteral("Areas=%1\n").arg(areaKeys.size());
    text += QStringLiteral("# name code x y x y ...: two points span a rectangle, more are a polygon\n");
    for (const KeyDesign *k : qAsConst(areaKeys)) {
        // The candy bar's "5" key becomes: "5" 0x35 104 562 183 593. A ring quarter gets eleven
        // pairs of numbers instead of two.
        QString line = areaName(k->name) + QStringLiteral(" 0x") + QString::number(k->code, 16);
        for (const QPoint &point : k->area)
            line += QStringLiteral(" %1 %2").arg(point.x()).arg(point.y());
        text += line + QLatin1Char('\n');
    }
    return text;
}

QVector<SkinDesign> SkinDesign::all()
{
    // The designs are built anew on each call, so a caller may change its copies freely.
    return { candyBarNonTouch(), candyBarTouchAndType(), fullTouch(), messengerNonTouch() };
}
