/*
 * Paints one handset design into an image, with its keys either at rest or pressed. paint() starts
 * from a transparent picture and passes one QPainter from the body to the screen, the pad and the
 * keys, so later layers cover earlier ones. Pen, brush and font carry over between steps, so a
 * step has to set what it needs before it draws. Both states use the same layout, which puts a key
 * at the same place in either picture. At the end the antialiased outline is reduced to opaque or
 * empty pixels.
 */
#include "tools/skingen/SkinPainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

// Sizes are in pixels, not points, so the lettering does not depend on the screen's resolution.
// The size is rounded and must come out at 1 or more, because Qt refuses a pixel size of zero or
// less.
QFont font(qreal pixelSize, int weight = QFont::Normal)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The ring segment of the pad around `degrees` (0 right, 90 up).
QPainterPath padSegment(const QPointF &centre, qreal inner, qreal outer, qreal degrees)
{
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    QPainterPath path;
    // The outer arc runs counter-clockwise and the inner one back again, so the path goes once
    // round the segment. For 90 degrees that is 45 to 135 outside, then 135 to 45 inside. arcTo()
    // joins the arcs with a straight side and closeSubpath() adds the other.
    path.arcMoveTo(outerBox, degrees - 45);
    path.arcTo(outerBox, degrees - 45, 90);
    path.arcTo(innerBox, degrees + 45, -90);
    path.closeSubpath();
    return path;
}

// A telephone handset, `size` across: the earpiece at the upper left, the
// mouthpiece at the lower right and the handle bowing out below them.
void drawHandset(QPainter &p, const QPointF &centre, qreal size, qreal rotation, const QColor &colour)
{
    p.save();
    p.translate(centre);
    p.rotate(rotation);
    // From here on the shape is in units of the handset's size. The pen scales too: 0.24 is 2.4
    // pixels wide at size 10.
    p.scale(size, size);
    QPainterPath handle;
    handle.moveTo(-0.36, -0.36);
    handle.quadTo(-0.52, 0.52, 0.36, 0.36);
    p.setPen(QPen(colour, 0.24, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(handle);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The inner save and restore undo the earpiece's shift and tilt, so the mouthpiece is again
    // placed from the handset's centre.
    p.save();
    p.translate(-0.28, -0.42);
    p.rotate(-15);
    p.drawEllipse(QPointF(0, 0), 0.22, 0.14);
    p.restore();
    p.translate(0.42, 0.28);
    p.rotate(-75);
    p.drawEllipse(QPointF(0, 0), 0.22, 0.14);
    p.restore();
}

// Draws a filled triangle pointing along `degrees`, counted counter-clockwise from the right.
// `tip` is the point the triangle turns about, not its apex: at size 10 the apex lies 5 pixels
// ahead of it and the base 3 pixels behind.
void drawArrow(QPainter &p, const QPointF &tip, qreal size, qreal degrees, const QColor &colour)
{
    p.save();
    p.translate(tip);
    // QPainter turns clockwise for positive angles because y grows downwards, hence the minus
    // sign.
    p.rotate(-degrees);
    QPolygonF arrow;
    arrow << QPointF(size * 0.5, 0) << QPointF(-size * 0.3, -size * 0.45) << QPointF(-size * 0.3, size * 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(arrow);
    p.restore();
}

// Masked windows show a pixel or not: alpha becomes all or nothing.
QImage withSharpEdges(const QImage &painted)
{
    // Leaving the premultiplied format restores the full colour of half-covered edge pixels.
    // Without this, a pixel made opaque below would keep its darkened value and leave a dark
    // fringe.
    QImage image = painted.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // The cut lies at half coverage: alpha 127 becomes fully transparent, 128 fully
            // opaque.
            line[x] = qAlpha(pixel) < 128 ? qRgba(0, 0, 0, 0) : qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), 255);
        }
    }
    return image;
}

} // namespace

// Keeps a reference to the design, not a copy, so the design must outlive the painter.
SkinPainter::SkinPainter(const SkinDesign &design)
    : m_design(design)
{
}

QImage SkinPainter::paint(bool pressed) const
{
    QImage image(m_design.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBody(p);
    paintScreen(p);
    // An outer radius of 0, the default in SkinDesign, means a handset without a pad.
    if (m_design.padOuter > 0)
        paintPad(p, pressed);
    // Keys come after the pad, so a key in the middle of the ring is drawn on top of it.
    for (const KeyDesign &key : m_design.keys)
        paintKey(p, key, pressed);
    // Painting is finished before the pixels are converted.
    p.end();
    return withSharpEdges(image);
}

void SkinPainter::paintBody(QPainter &p) const
{
    const SkinPalette &c = m_design.palette;
    // The half-pixel inset centres the outline on the outermost pixels: for a width of 240 it runs
    // from 0.5 to 239.5.
    const QRectF outline(0.5, 0.5, m_design.size.width() - 1, m_design.size.height() - 1);

    // The shell: darker at the rounded sides, as light falls on a curved edge.
    QLinearGradient shell(outline.topLeft(), outline.topRight());
    shell.setColorAt(0, c.bodyDark);
    shell.setColorAt(0.12, c.bodyLight);
    shell.setColorAt(0.88, c.bodyLight);
    shell.setColorAt(1, c.bodyDark);
    p.setPen(QPen(c.rim, 1.5));
    p.setBrush(shell);
    p.drawPath(roundedRect(outline, m_design.cornerRadius));

    // The front plate, inset from the shell.
    const QRectF face = outline.adjusted(5, 5, -5, -5);
    QLinearGradient plate(face.topLeft(), face.bottomLeft());
    plate.setColorAt(0, c.faceTop);
    plate.setColorAt(1, c.faceBottom);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(plate);
    // The radius shrinks by the same 5 pixels as the inset, which keeps both corners concentric:
    // the default 36 becomes 31.
    p.drawPath(roundedRect(face, m_design.cornerRadius - 5));

    // Earpiece slot and maker's name above the screen.
    const qreal centre = m_design.size.width() / 2.0;
    // The slot and the name share the strip above the glass. With glassTop at 50 the slot spans 14
    // to 21 and the name gets 24 to 48, two pixels clear of the glass. The name's height is 0.72 *
    // glassTop - 12, so the strip must be clearly taller than 17 pixels for a usable font size.
    const qreal glassTop = m_design.screen.top() - m_design.bezel;
    const QRectF earpiece(centre - 26, glassTop * 0.28, 52, 7);
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.setBrush(QColor(12, 13, 15));
    p.drawRoundedRect(earpiece, 3.5, 3.5);
    p.setPen(QPen(QColor(70, 74, 80), 1));
    // Nine dots, from 6 to 46 in a slot 52 wide, leave 6 pixels free at both ends.
    for (qreal x = earpiece.left() + 6; x < earpiece.right() - 4; x += 5)
        p.drawPoint(QPointF(x, earpiece.center().y()));

    const QRectF brand(centre - 60, earpiece.bottom() + 3, 120, glassTop - earpiece.bottom() - 5);
    QFont brandFont = font(qMin<qreal>(13, brand.height() * 0.8), QFont::Bold);
    brandFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(brandFont);
    p.setPen(c.brand);
    p.drawText(brand, Qt::AlignCenter, QStringLiteral("VESK"));
}

void SkinPainter::paintScreen(QPainter &p) const
{
    const QRectF screen(m_design.screen);
    // The glass is the display grown by the bezel on all four sides; paintBody() works out the
    // same top edge for its strip.
    const QRectF glass = screen.adjusted(-m_design.bezel, -m_design.bezel, m_design.bezel, m_design.bezel);

    QLinearGradient black(glass.topLeft(), glass.bottomRight());
    black.setColorAt(0, QColor(28, 31, 36));
    black.setColorAt(1, QColor(6, 7, 9));
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(black);
    p.drawRoundedRect(glass, 8, 8);

    // The display itself, dark while off; the page view covers exactly this.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 14, 20));
    p.drawRect(screen);

    // A faint reflection across the upper left of the glass.
    QPainterPath shine;
    shine.moveTo(glass.topLeft() + QPointF(8, 0));
    shine.lineTo(glass.left() + glass.width() * 0.62, glass.top());
    shine.lineTo(glass.left(), glass.top() + glass.height() * 0.45);
    shine.lineTo(glass.left(), glass.top() + 8);
    shine.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 14));
    // Clipping to the rounded glass keeps the reflection off the corners. It is drawn after the
    // display, so it tints that as well, at an alpha of 14 out of 255.
    p.drawPath(shine.intersected(roundedRect(glass, 8)));
}

void SkinPainter::paintPad(QPainter &p, bool pressed) const
{
    const SkinPalette &c = m_design.palette;
    const QPointF centre = m_design.padCentre;
    const qreal outer = m_design.padOuter;
    const qreal inner = m_design.padInner;

    // A recess around the pad, then the ring.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(centre, outer + 3, outer + 3);
    // The light sits up and to the left, half an outer radius from the centre. The farthest point
    // of the pad is therefore 1.5 radii away, inside the gradient's 1.6, so the colour still
    // changes right up to the rim.
    QRadialGradient ring(centre - QPointF(outer * 0.3, outer * 0.4), outer * 1.6);
    ring.setColorAt(0, c.keyTop);
    ring.setColorAt(1, c.keyBottom);
    p.setBrush(ring);
    p.setPen(QPen(QColor(0, 0, 0, 110), 1));
    // This fills the whole disc, middle included; a key lying there is painted over it later.
    p.drawEllipse(centre, outer, outer);

    const struct { qreal degrees; } directions[] = { { 0 }, { 90 }, { 180 }, { 270 } };
    for (const auto &d : directions) {
        // The pressed picture lights all four directions at once. The opaque dark segment goes
        // first, because the translucent glow on top only tints what is beneath it.
        if (pressed) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.keyBottom.darker(135));
            p.drawPath(padSegment(centre, inner, outer, d.degrees));
            QColor glow = c.glow;
            glow.setAlpha(90);
            p.setBrush(glow);
            p.drawPath(padSegment(centre, inner, outer, d.degrees));
        }
        // Arrows sit two pixels outside the middle of the ring: radii 20 and 50 give 37. The sine
        // is negated because y grows downwards, so 90 degrees lands at (0, -37), above the centre.
        const qreal mid = (inner + outer) / 2 + 2;
        const qreal a = qDegreesToRadians(d.degrees);
        const QPointF tip = centre + QPointF(mid * qCos(a), -mid * qSin(a));
        drawArrow(p, tip, outer * 0.22, d.degrees, pressed ? c.glow.lighter(130) : c.keyLetters);
    }

    // Seams between the four directions.
    p.setPen(QPen(QColor(0, 0, 0, 70), 1));
    // Seams lie at 45, 135, 225 and 315 degrees, where the segments of padSegment() meet, and stop
    // 3 pixels short of both edges of the ring.
    for (qreal degrees = 45; degrees < 360; degrees += 90) {
        const qreal a = qDegreesToRadians(degrees);
        const QPointF direction(qCos(a), -qSin(a));
        p.drawLine(centre + direction * (inner + 3), centre + direction * (outer - 3));
    }
}

// Navigation keys return at once and the round Ok key is finished within its case. Other kinds
// share the cap drawing below and get their mark from paintGlyph().
void SkinPainter::paintKey(QPainter &p, const KeyDesign &key, bool pressed) const
{
    const SkinPalette &c = m_design.palette;
    switch (key.kind) {
    case KeyDesign::NavUp:
    case KeyDesign::NavDown:
    case KeyDesign::NavLeft:
    case KeyDesign::NavRight:
        return; // the pad draws its own ring
    case KeyDesign::Ok: {
        const QPointF centre = key.box.center();
        // The recess is two pixels larger than the cap and so fills the width of the box: 40 wide
        // gives a cap radius of 18 and a recess of 20. The height is not considered, so the box
        // should be square.
        const qreal r = key.box.width() / 2 - 2;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawEllipse(centre, r + 2, r + 2);
        QRadialGradient cap(centre - QPointF(r * 0.3, r * 0.4), r * 1.8);
        cap.setColorAt(0, pressed ? c.keyBottom.darker(120) : c.keyTop.lighter(108));
        cap.setColorAt(1, pressed ? c.keyBottom.darker(140) : c.keyBottom);
        p.setBrush(cap);
        p.setPen(QPen(pressed ? c.glow : QColor(0, 0, 0, 90), pressed ? 2 : 1));
        p.drawEllipse(centre, r, r);
        p.setFont(font(r * 0.8, QFont::Bold));
        p.setPen(pressed ? c.glow.lighter(130) : c.keyText);
        p.drawText(key.box, Qt::AlignCenter, key.label);
        return;
    }
    default:
        break;
    }

    QColor top = c.keyTop;
    QColor bottom = c.keyBottom;
    // Call and End keep their green and red whatever the palette says, but still darken when
    // pressed.
    if (key.kind == KeyDesign::Call) {
        top = QColor("#47c46a");
        bottom = QColor("#1f8a3c");
    } else if (key.kind == KeyDesign::End) {
        top = QColor("#f0605a");
        bottom = QColor("#b3241f");
    }
    if (pressed) {
        top = top.darker(125);
        bottom = bottom.darker(135);
    }

    const QRectF box = key.box;
    // Typing keys get slightly rounded corners, a third of the height but at most 7: height 18
    // gives 6, height 30 gives 7. Other keys become pills with half the height as radius.
    const qreal radius = key.kind == KeyDesign::Digit || key.kind == KeyDesign::Letter
            || key.kind == KeyDesign::Space || key.kind == KeyDesign::Backspace || key.kind == KeyDesign::Enter
        ? qMin<qreal>(7, box.height() / 3) : box.height() / 2;

    // Shadow below the key, then the key cap; a pressed cap sits lower.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawRoundedRect(box.translated(0, 1.5), radius, radius);
    // The cap is one pixel shorter than the box in both states. In a box 24 high it covers 0 to 23
    // at rest and 1 to 24 when pressed, so it moves without changing size or leaving the box.
    const QRectF cap = pressed ? box.adjusted(0, 1, 0, 0) : box.adjusted(0, 0, 0, -1);
    QLinearGradient face(cap.topLeft(), cap.bottomLeft());
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    p.setBrush(face);
    p.setPen(QPen(pressed ? c.glow : QColor(0, 0, 0, 70), pressed ? 1.6 : 1));
    p.drawRoundedRect(cap, radius, radius);
    // The light line under the top edge stops where the corners begin to curve. Leaving it out of
    // a pressed key helps the cap look sunken.
    if (!pressed) {
        p.setPen(QPen(QColor(255, 255, 255, 60), 1));
        p.drawLine(cap.topLeft() + QPointF(radius, 1), cap.topRight() + QPointF(-radius, 1));
    }

    QColor ink = c.keyText;
    if (key.kind == KeyDesign::Call || key.kind == KeyDesign::End)
        ink = Qt::white;
    // Pressed keys take the glow colour for their mark, while Call and End stay nearly white
    // against their own colours.
    if (pressed)
        ink = key.kind == KeyDesign::Call || key.kind == KeyDesign::End ? QColor(255, 255, 255, 220) : c.glow;
    // The mark is given the cap, not the key's box, so it moves down with the cap.
    paintGlyph(p, key, cap, ink);
}

// Marks are sized from the cap's height and centred on it, so they scale with the key. The brush
// still holds the cap's gradient on entry, so closed outlines have to clear it or they would be
// filled. Kinds without a case here leave the cap blank.
void SkinPainter::paintGlyph(QPainter &p, const KeyDesign &key, const QRectF &box, const QColor &colour) const
{
    const QPointF centre = box.center();
    const qreal h = box.height();
    switch (key.kind) {
    case KeyDesign::Soft:
        p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre - QPointF(h * 0.6, 0), centre + QPointF(h * 0.6, 0));
        break;
    case KeyDesign::Call:
        drawHandset(p, centre, h * 0.62, 0, colour);
        break;
    case KeyDesign::End:
        // Turned by 135 degrees, the handset lies flat with its handle arching upwards, as when
        // hung up. Most of the shape then lies above its centre, which the small shift down
        // offsets.
        drawHandset(p, centre + QPointF(0, h * 0.06), h * 0.62, 135, colour);
        break;
    case KeyDesign::Digit: {
        const bool withLetters = !key.letters.isEmpty();
        p.setPen(colour);
        p.setFont(font(h * 0.56, QFont::Bold));
        // With letters, the digit ends at the middle of the key and the letters start 5% of the
        // width further on. In a cap 60 wide the digit ends at 30 and the letters begin at 33.
        // Alignment towards the gap keeps the pair together whatever the text widths.
        const QRectF digit = withLetters ? QRectF(box.left(), box.top(), box.width() * 0.5, h)
                                         : box;
        p.drawText(digit, withLetters ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter, key.label);
        if (withLetters) {
            // The letters keep their own colour when pressed; the glow reaches just the digit.
            p.setPen(m_design.palette.keyLetters);
            p.setFont(font(h * 0.34));
            p.drawText(QRectF(box.left() + box.width() * 0.55, box.top(), box.width() * 0.45, h),
                       Qt::AlignLeft | Qt::AlignVCenter, key.letters);
        }
        break;
    }
    case KeyDesign::Letter:
        p.setPen(colour);
        p.setFont(font(h * 0.5, QFont::DemiBold));
        p.drawText(box, Qt::AlignCenter, key.label);
        break;
    case KeyDesign::Space:
        p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawPolyline(QPolygonF({ centre + QPointF(-h * 0.6, -h * 0.1), centre + QPointF(-h * 0.6, h * 0.15),
                                   centre + QPointF(h * 0.6, h * 0.15), centre + QPointF(h * 0.6, -h * 0.1) }));
        break;
    case KeyDesign::Backspace: {
        // The body of the tag runs from -s to 1.6s with its point at -2.2s. The cross spans -0.2s
        // to 0.8s, so both have their middle at 0.3s.
        const qreal s = h * 0.26;
        QPolygonF shape({ centre + QPointF(-2.2 * s, 0), centre + QPointF(-s, -s), centre + QPointF(1.6 * s, -s),
                          centre + QPointF(1.6 * s, s), centre + QPointF(-s, s) });
        p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(shape);
        p.drawLine(centre + QPointF(-0.2 * s, -0.45 * s), centre + QPointF(0.8 * s, 0.45 * s));
        p.drawLine(centre + QPointF(-0.2 * s, 0.45 * s), centre + QPointF(0.8 * s, -0.45 * s));
        break;
    }
    case KeyDesign::Enter: {
        const qreal s = h * 0.24;
        p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ centre + QPointF(1.3 * s, -1.1 * s), centre + QPointF(1.3 * s, 0.5 * s),
                                   centre + QPointF(-1.2 * s, 0.5 * s) }));
        // The arrowhead's base lies at about -1.1s, so it covers the end of the line at -1.2s and
        // no gap shows.
        drawArrow(p, centre + QPointF(-1.5 * s, 0.5 * s), s * 1.3, 180, colour);
        break;
    }
    case KeyDesign::Keyboard: {
        // A small keyboard: an outline, two rows of keys and a space bar.
        const qreal w = qMin(box.width() * 0.5, h * 1.1);
        const QRectF board(centre.x() - w / 2, centre.y() - h * 0.26, w, h * 0.52);
        p.setPen(QPen(colour, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(board, 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Six cells hold five keys: they start at 0.75 cells and the last ends at 5.25, leaving
        // equal margins. The rows begin at 0.2 and 0.48 of the height, clear of the space bar at
        // 0.74.
        const qreal cell = board.width() / 6;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 5; ++column) {
                p.drawRect(QRectF(board.left() + cell * (column + 0.75), board.top() + board.height() * (0.2 + row * 0.28),
                                  cell * 0.5, board.height() * 0.14));
            }
        }
        p.drawRect(QRectF(board.left() + board.width() * 0.28, board.top() + board.height() * 0.74,
                          board.width() * 0.44, board.height() * 0.12));
        break;
    }
    case KeyDesign::Menu:
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        for (int line = -1; line <= 1; ++line)
            p.drawLine(centre + QPointF(-h * 0.3, line * h * 0.17), centre + QPointF(h * 0.3, line * h * 0.17));
        break;
    case KeyDesign::Back: {
        const qreal s = h * 0.26;
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(centre + QPointF(-s, -0.6 * s));
        path.lineTo(centre + QPointF(0.5 * s, -0.6 * s));
        // The half circle is centred at x = 0.5s and runs clockwise from its top, -0.6s, to its
        // bottom, s. The two straight lines lie at these heights, so the path joins without a
        // kink.
        path.arcTo(QRectF(centre.x() - 0.3 * s, centre.y() - 0.6 * s, 1.6 * s, 1.6 * s), 90, -180);
        path.lineTo(centre + QPointF(-0.6 * s, s));
        p.drawPath(path);
        drawArrow(p, centre + QPointF(-1.5 * s, -0.6 * s), s * 1.4, 180, colour);
        break;
    }
    default:
        break;
    }
}
