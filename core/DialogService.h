#ifndef KORDANE_CORE_DIALOGSERVICE_H
#define KORDANE_CORE_DIALOGSERVICE_H

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// What the program asks the user in a modal message box or file dialog.
struct DialogRequest
{
    enum Kind { Message, OpenFile, OpenFiles, SaveFile, ExistingDirectory };

    Kind kind = Message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    QString title;
    QString text;
    // Shown under the text: what went wrong in particular.
    QString detail;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString directory;
    QString filter;
};

// The user's answer: the button that closed a message box, or the chosen
// files or folder of a file dialog (empty when cancelled).
struct DialogAnswer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    QStringList files;
};

// Answers dialogs in place of the user; tests install one (ScriptedDialogs).
class DialogAnswerer
{
public:
    virtual ~DialogAnswerer() = default;
    virtual DialogAnswer answer(const DialogRequest &request) = 0;
};

// The one way the program shows a modal message box or file dialog. Without
// an answerer the real dialog is shown; with one, nothing is shown and the
// answerer decides, so a headless run never blocks.
class DialogService
{
public:
    // Installs `answerer` (not owned); nullptr shows real dialogs again.
    // Returns the answerer that was installed before.
    static DialogAnswerer *setAnswerer(DialogAnswerer *answerer);

    static QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                               const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    // A warning box with the one button Ok whose text is followed by detail.
    static void warningWithDetail(QWidget *parent, const QString &title, const QString &text, const QString &detail);
    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                                       QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory = QString(),
                                   const QString &filter = QString());
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption,
                                        const QString &directory = QString(), const QString &filter = QString());
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory = QString(),
                                   const QString &filter = QString());
    static QString getExistingDirectory(QWidget *parent, const QString &caption,
                                        const QString &directory = QString());

private:
    static QMessageBox::StandardButton show(const DialogRequest &request);
    static QStringList askFiles(DialogRequest::Kind kind, QWidget *parent, const QString &caption,
                                const QString &directory, const QString &filter);
};

#endif
