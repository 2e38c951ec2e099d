/*
 * Puts the program's questions to the user through a real Qt dialog or hands them to an installed
 * answerer. Message boxes are gathered into a DialogRequest and pass through show(), which picks
 * between the two. The file dialogs pick in their own public methods, and only their answerer
 * branch builds a request, in askFiles(). The choice hangs on one file-wide pointer read afresh
 * for each dialog, so a change of answerer takes effect from the next call.
 */
#include "core/DialogService.h"

#include <QFileDialog>
#include <QLabel>

namespace {

// Null means real dialogs. The object is not owned, so whoever installs one must keep it alive
// until another pointer replaces it.
DialogAnswerer *gAnswerer = nullptr;

} // namespace

// With the old pointer in hand, a caller can put it back afterwards, so nested installations undo
// themselves in reverse order.
DialogAnswerer *DialogService::setAnswerer(DialogAnswerer *answerer)
{
    DialogAnswerer *previous = gAnswerer;
    gAnswerer = answerer;
    return previous;
}

QMessageBox::StandardButton DialogService::message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                   const QString &text, QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    DialogRequest request;
    request.kind = DialogRequest::Message;
    request.icon = icon;
    request.parent = parent;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return show(request);
}

// The request keeps its default buttons, so Ok is the one choice and the result of show() can be
// dropped.
void DialogService::warningWithDetail(QWidget *parent, const QString &title, const QString &text,
                                      const QString &detail)
{
    DialogRequest request;
    request.kind = DialogRequest::Message;
    request.icon = QMessageBox::Warning;
    request.parent = parent;
    request.title = title;
    request.text = text;
    request.detail = detail;
    show(request);
}

QMessageBox::StandardButton DialogService::show(const DialogRequest &request)
{
    // This has to come before the QMessageBox is constructed, so that an answered request creates
    // no widget.
    if (gAnswerer)
        return gAnswerer->answer(request).button;
    QMessageBox box(request.icon, request.title, request.text, request.buttons, request.parent);
    // The texts carry names and reasons of apps, pages and servers: they
    // are shown as they are, never as markup with links.
    box.setTextFormat(Qt::PlainText);
    // Shown at once, under the text, rather than behind a details button.
    box.setInformativeText(request.detail);
    // setTextFormat() above covers the main text only. The informative text has a label of its
    // own, reachable just by Qt's internal object name, and Qt creates it in setInformativeText(),
    // so the lookup must follow that call. With an empty detail there is no such label and the
    // search yields null.
    if (auto *detail = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        detail->setTextFormat(Qt::PlainText);
    // With NoButton the box is left to choose its default button itself.
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox::StandardButton DialogService::information(QWidget *parent, const QString &title, const QString &text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    return message(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton DialogService::warning(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return message(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton DialogService::critical(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return message(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton DialogService::question(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return message(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

// Callers must have checked gAnswerer first, as it is dereferenced here without a test. The button
// in the answer is ignored; only the files count.
QStringList DialogService::askFiles(DialogRequest::Kind kind, QWidget *parent, const QString &caption,
                                    const QString &directory, const QString &filter)
{
    DialogRequest request;
    request.kind = kind;
    request.parent = parent;
    request.title = caption;
    request.directory = directory;
    request.filter = filter;
    return gAnswerer->answer(request).files;
}

QString DialogService::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                       const QString &filter)
{
    // value(0) turns an empty list into an empty string, the same result QFileDialog gives when
    // the user cancels.
    if (gAnswerer)
        return askFiles(DialogRequest::OpenFile, parent, caption, directory, filter).value(0);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QStringList DialogService::getOpenFileNames(QWidget *parent, const QString &caption, const QString &directory,
                                            const QString &filter)
{
    if (gAnswerer)
        return askFiles(DialogRequest::OpenFiles, parent, caption, directory, filter);
    return QFileDialog::getOpenFileNames(parent, caption, directory, filter);
}

QString DialogService::getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                       const QString &filter)
{
    if (gAnswerer)
        return askFiles(DialogRequest::SaveFile, parent, caption, directory, filter).value(0);
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

QString DialogService::getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory)
{
    if (gAnswerer)
        return askFiles(DialogRequest::ExistingDirectory, parent, caption, directory, QString()).value(0);
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}
