/*
 * Paints a push button from one of three picture files, chosen at paint time from the button's
 * state. The setters just keep a path and ask for a repaint; the file is read when it is first
 * drawn and then shared through Qt's pixmap cache.
 */
#include "views/PhoneImageButton.h"

#include <QEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>

namespace {

QPixmap picture(const QString &path)
{
    const QString key = QStringLiteral("PhoneImageButton:") + path;
    QPixmap pixmap;
    // A picture that fails to load is not cached, so the next paint tries the file again.
    if (!QPixmapCache::find(key, &pixmap) && pixmap.load(path))
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

PhoneImageButton::PhoneImageButton(QWidget *parent)
    : QPushButton(parent)
{
}

void PhoneImageButton::setNormalImage(const QString &path)
{
    m_normalImage = path;
    update();
}

void PhoneImageButton::setHoverImage(const QString &path)
{
    m_hoverImage = path;
    update();
}

void PhoneImageButton::setPressedImage(const QString &path)
{
    m_pressedImage = path;
    update();
}

bool PhoneImageButton::event(QEvent *event)
{
    // Entering or leaving changes the picture, so a repaint is asked for here.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        update();
    return QPushButton::event(event);
}

void PhoneImageButton::paintEvent(QPaintEvent *)
{
    // A button turned off is under the mouse no more.
    const QString &path = isDown() ? m_pressedImage : underMouse() ? m_hoverImage : m_normalImage;
    const QPixmap pixmap = picture(path);
    if (pixmap.isNull())
        return;
    // Centred, and shrunk to fit, never grown.
    QSize size = pixmap.size();
    // A 100x50 picture on a 60x60 button becomes 60x30.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size, rect()), pixmap);
}
