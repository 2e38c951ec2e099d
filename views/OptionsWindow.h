#pragma once

#include "views/TorvalineAbstractPopup.h"

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

// The web app's option menu inside the phone screen, built on the device's
// "optionWindow.ui": "Downloads", "Clear password", "Access location" and
// "Exit", with a second page for the app's permission to use the location.
class OptionsWindow : public TorvalineAbstractPopup
{
    Q_OBJECT

public:
    OptionsWindow(QWidget *parent, Qt::WindowFlags flags);
    ~OptionsWindow() override;

    void detach() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Turns back to the menu page.
    void hideAccessLocationPage();
    // Shows the back button in place of the soft-key bar, or the other way.
    void showBackButton(bool show);

signals:
    // "optionclose" when the menu closes, "appexit" when the user chose Exit.
    void windowClosed(const QString &type);
    void postRequest(const QString &access);
    void clearPassword();

public slots:
    void onCloseClicked();
    void onExitClicked();
    void AccessLocationClicked();
    void onRadioButtonClicked();
    void onAlwaysAskLabelClicked();
    void onAlwaysAllowLabelClicked();
    void onNeverAllowedLabelClicked();
    void close();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onClearPasswordClicked();
    void showHidePasswordButton();
    void onDownloadManagerClicked();

private:
    void checkAndReport(QRadioButton *button);

    bool m_locationPageShown = false;
    QWidget *m_form = nullptr;
    QPushButton *backButton = nullptr;
    QFrame *m_softkeyFrame = nullptr;
    QFrame *menuFrame = nullptr;
    QFrame *m_AccessLocationFrame = nullptr;
    QPushButton *accessLocationButton = nullptr;
    QPushButton *clearPasswordButton = nullptr;
    QPushButton *downloadButton = nullptr;
    QPushButton *exitButton = nullptr;
    QLabel *label_text = nullptr;
    QRadioButton *m_alwaysAllowRB = nullptr;
    QRadioButton *m_alwaysAskRB = nullptr;
    QRadioButton *m_neverAllowRB = nullptr;
};
