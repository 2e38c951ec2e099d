#ifndef KORDANE_WORKBENCH_REMOTEDEBUGSETTINGS_H
#define KORDANE_WORKBENCH_REMOTEDEBUGSETTINGS_H

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

// The settings window's part for debugging from another machine: the
// switch, the address of this machine to listen on, and a plain note of
// what that opens. The choice is stored as it is made and takes effect when
// the program starts again; an address set in the environment wins and is
// shown instead.
class RemoteDebugSettings : public QWidget
{
    Q_OBJECT

public:
    explicit RemoteDebugSettings(QWidget *parent = nullptr);

    QCheckBox *enableBox() const { return m_enable; }
    QLineEdit *addressEdit() const { return m_address; }
    QLabel *noteLabel() const { return m_note; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void load();
    void store();
    void retranslate();

    QLabel *m_title;
    QCheckBox *m_enable;
    QLineEdit *m_address;
    QLabel *m_note;
    bool m_fromEnvironment = false;
};

#endif
