#pragma once

#include <QPushButton>
#include <QString>

// A round touch button of the phone screen, drawn as one of three pictures:
// at rest, under the mouse and pressed. Each picture is read once for the
// program, so the button costs nothing when its view moves into or out of
// the phone, as a style sheet's pictures would.
class PhoneImageButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString normalImage READ normalImage WRITE setNormalImage)
    Q_PROPERTY(QString hoverImage READ hoverImage WRITE setHoverImage)
    Q_PROPERTY(QString pressedImage READ pressedImage WRITE setPressedImage)

public:
    explicit PhoneImageButton(QWidget *parent = nullptr);

    QString normalImage() const { return m_normalImage; }
    void setNormalImage(const QString &path);
    QString hoverImage() const { return m_hoverImage; }
    void setHoverImage(const QString &path);
    QString pressedImage() const { return m_pressedImage; }
    void setPressedImage(const QString &path);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_normalImage;
    QString m_hoverImage;
    QString m_pressedImage;
};
