#ifndef DEVICESKIN_H
#define DEVICESKIN_H

#include "device/DeviceSkinParameters.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QTransform>
#include <QVector>
#include <QWidget>

class QPushButton;
class QTimer;

// The picture of the phone around the simulated screen. Clicks on its key
// areas become phone-key events for the page view given by setView(); held
// keys repeat; the picture can be turned a quarter turn for landscape. While
// the current web app model shows the default start page, no key is pressed.
// A skin built from a record without an up picture (a failed load) stays an
// inert, empty widget and leaves its owner alone.
class DeviceSkin : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RepeatDelay = 500;
    static constexpr int RepeatInterval = 50;
    static constexpr int JoystickDeadZone = 10;

    DeviceSkin(const DeviceSkinParameters &parameters, QWidget *parent);
    ~DeviceSkin() override;

    bool isValid() const;
    void setView(QWidget *view);
    QWidget *view() const { return m_view; }
    bool isPhoneOpen() const { return m_isOpen; }
    bool supportsPortrait() const;
    bool supportsLandscape() const;
    // Whether the phone can be turned between its two layouts.
    bool canRotate() const { return supportsPortrait() && supportsLandscape(); }
    bool isPortraitLayout() const { return m_portraitLayout; }
    // The skin's key areas and where each lies on the shown picture.
    const QVector<SkinKeyArea> &keyAreas() const { return m_skin.areas; }
    QRegion keyRegion(int index) const { return m_keyRegions.value(index); }

    void applyTransform(const QTransform &m);
    void applyPortraitLayout();
    void applyLandscapeLayout();
    void layoutFloatButtons(bool portrait);
    void setOrientation(bool localPreview);
    void setFloatButtonVisible(const QString &name, bool visible);
    void setPhoneOpen(bool open);
    // Puts the skin back as it stood when it was built: no key held, every
    // toggle key as the skin file sets it, the phone open, every float button
    // shown, the first layout's picture and no view. Reusing a skin after
    // this is building it anew, without reading and tracing its pictures.
    void restoreFirstState();

signals:
    void popupMenu();
    void skinKeyPressEvent(int code, const QString &text, bool autorep);
    void skinKeyReleaseEvent(int code, const QString &text, bool autorep);
    void homescreenActive(bool active);

public slots:
    void frameChanged(int frame);

protected slots:
    void skinKeyRepeat();
    void homescreenClicked();
    void floatButtonPressed(const QString &buttonName);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pressKeyArea(int index);
    void releaseKeyArea();
    void sendSkinKey(int type, int code, const QString &text, bool autorepeat);
    void updatePixmaps();
    // The pressed keys' picture, read and turned on first use.
    const QPixmap &downPixmap();
    void applyShape();
    void applyCurrentLayout();
    bool isAreaActive(int index) const;
    bool isUsable(const char *operation) const;
    QRect keyRect(int index) const;

    DeviceSkinParameters m_skin;
    // Each key area's toggle state as the skin file sets it.
    QVector<bool> m_firstToggles;
    QVector<QRegion> m_keyRegions;
    QList<QPushButton *> m_floatButtonList;
    QPixmap m_pixUp;
    QPixmap m_pixDown;
    // The "down" file could not be read: reported once, keys drawn unpressed.
    bool m_downUnreadable = false;
    QPixmap m_pixClosed;
    // The outline of the open phone, traced from m_pixUp.
    QRegion m_upShape;
    QWidget *m_owner;
    QPointer<QWidget> m_view;
    QPoint m_pressPos;
    bool m_keyDown = false;
    int m_keyIndex = 0;
    QTransform m_matrix;
    bool m_joystickDown = false;
    QTimer *m_repeatTimer;
    int m_joystickPending = -1;
    bool m_isOpen = true;
    bool m_portraitLayout;
    QPushButton *m_homeButton;
    bool m_localPreview = false;
};

#endif
