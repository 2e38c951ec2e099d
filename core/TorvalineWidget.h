#ifndef KORDANE_CORE_TORVALINEWIDGET_H
#define KORDANE_CORE_TORVALINEWIDGET_H

#include <QPoint>
#include <QWidget>

// The base of the simulator's own frameless windows. A subclass installs the
// window as event filter on the widgets of its frame: dragging one of them
// with the left button moves the window, dragging the one named
// "events_exapndable_handle" resizes it, and a click on the 16 by 16 pixel
// close spot of the one named "frameHandleRight" closes it. On a change of
// the system locale the interface translation is reloaded and
// languageChanged() lets the subclass translate its texts again.
class TorvalineWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TorvalineWidget(QWidget *parent = nullptr);
    ~TorvalineWidget() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The frame widgets' names and their close spot.
    static QString closeHandleName();
    static QString resizeHandleName();
    static QRect closeSpot();

signals:
    // Emitted while the new translation is installed.
    void languageChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class CloseSpotLook { Normal, Hovered, Pressed };

    bool mousePress(QObject *watched, QMouseEvent *event);
    bool mouseMove(QObject *watched, QMouseEvent *event);
    bool mouseRelease(QObject *watched, QMouseEvent *event);
    static void setCloseSpotLook(QObject *handle, CloseSpotLook look);
    void reloadTranslation();

    QPoint m_dragOrigin;
    QPoint m_resizeOrigin;
    bool m_resizing = false;
    bool m_dragging = false;
    bool m_reserved = false;
    bool m_closeArmed = false;
};

#endif
