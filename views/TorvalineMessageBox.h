#pragma once

#include "views/TorvalineAbstractPopup.h"

#include <QEventLoop>
#include <QList>
#include <QMessageBox>
#include <QPointer>

class QLabel;
class QPushButton;

// The phone's own message box, drawn inside the phone screen from the
// device's "messageWindow.ui": a title, a message and up to three buttons
// placed left, centre and right. exec() blocks on a local event loop until a
// button is chosen or the views reload or close.
class TorvalineMessageBox : public TorvalineAbstractPopup
{
    Q_OBJECT

public:
    static TorvalineMessageBox *create(const QString &title = QString(), const QString &text = QString(),
                                       QMessageBox::StandardButtons buttons = QMessageBox::NoButton,
                                       QWidget *parent = nullptr,
                                       Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    TorvalineMessageBox(const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
                        QWidget *parent, Qt::WindowFlags flags);
    ~TorvalineMessageBox() override;

    void setTitle(const QString &title);
    void setText(const QString &text);
    void setStandardButtons(QMessageBox::StandardButtons buttons);

    // The caption of a standard button; "" for a value without one.
    static QString buttonCaption(QMessageBox::StandardButton button);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void detach() override;

signals:
    void buttonClicked(QMessageBox::StandardButton button);

public slots:
    void close();
    // The chosen button, or 0 when the box was taken down without one.
    int exec();
    void on_pushButtonLeft_clicked();
    void on_pushButtonCenter_clicked();
    void on_pushButtonRight_clicked();

private:
    enum Position { Left, Center, Right };

    QMessageBox::StandardButton buttonAt(Position position) const;
    void choose(Position position);
    void placeButton(QPushButton *button, QMessageBox::StandardButton standardButton);

    QMessageBox::StandardButton m_clickedButton = QMessageBox::NoButton;
    QPointer<QEventLoop> m_eventLoop;
    QList<QMessageBox::StandardButton> m_buttons;
    QWidget *m_form = nullptr;
    QPushButton *m_pushButtonLeft = nullptr;
    QPushButton *m_pushButtonCenter = nullptr;
    QPushButton *m_pushButtonRight = nullptr;
    QLabel *m_titleBar = nullptr;
    QLabel *m_messageString = nullptr;
};
