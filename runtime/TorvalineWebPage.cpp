/*
 * Decides for WebKit what a phone page loads, which file it uploads and how its script dialogs are
 * shown. Navigations pass through acceptNavigationRequest(), which records the address and may
 * hand a script's move to the browser view if m_pageLinkClicked was set beforehand. A file choice
 * runs from chooseFile() through copyForUpload(), and its result stays in m_chosenUploadFile until
 * the next choice or a navigation of type Other. The user agent follows from the device codes
 * given to the constructor.
 */
#include "runtime/TorvalineWebPage.h"

#include "core/PhonePrompt.h"
#include "runtime/PhoneScreenScript.h"
#include "runtime/UploadLimit.h"
#include "runtime/ViewControllerInterface.h"

#include "core/Constants.h"
#include "core/ProfileHelpers.h"
#include "core/DialogService.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/StorageManager.h"
#include "core/UploadChecks.h"
#include "core/WebAppManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QTextStream>
#include <QWebFrame>
#include <QWidget>

namespace {

const char *const LogTag = "TorvalineWebPage";
const char *const UploadFolderKey = "downloadFilepath";

QString versionText()
{
    QFile file(QStringLiteral(":/resources/VERSION"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QTextStream(&file).readLine().trimmed();
}

QWidget *controlPanel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Matched by the exact class name from the meta-object, which needs no header of that
        // class. Without a match the file dialog gets a null parent.
        if (qstrcmp(widget->metaObject()->className(), "TorvalineControlPanel") == 0)
            return widget;
    }
    return nullptr;
}

} // namespace

TorvalineWebPage::TorvalineWebPage(int phoneMode, int resolution)
    : QWebPage(nullptr)
    , m_phoneMode(phoneMode)
    , m_resolution(resolution)
    , m_screenScript(new PhoneScreenScript(
          this, QSize(screenWidthForResolution(resolution), screenHeightForResolution(resolution)),
          phoneMode != NonTouch))
{
    WriteLog(4, LogTag, "Constructing..\n");
}

TorvalineWebPage::~TorvalineWebPage()
{
    WriteLog(4, LogTag, "Destructing...\n");
}

QString TorvalineWebPage::userAgentFor(int phoneMode, int resolution)
{
    QString row;
    // This test must come before the plain 240x320 one, which would otherwise take TouchAndType
    // devices to row 2. A FullTouch device at 240x320 does get row 2.
    if (phoneMode == TouchAndType && resolution == Res240x320)
        row = gUserAgentRow1;
    else if (phoneMode == FullTouch && resolution == Res240x400)
        row = gUserAgentRow4;
    else if (resolution == Res240x320)
        row = gUserAgentRow2;
    else if (resolution == Res320x240)
        row = gUserAgentRow3;
    // Combinations without a row, such as TouchAndType at 240x400, end up here.
    if (row.isEmpty())
        row = gUserAgentRow1;
    return row + versionText();
}

int TorvalineWebPage::phoneMode() const
{
    return m_phoneMode;
}

int TorvalineWebPage::resolution() const
{
    return m_resolution;
}

QUrl TorvalineWebPage::currentUrl() const
{
    return m_currentUrl;
}

QString TorvalineWebPage::chosenUploadFile() const
{
    return m_chosenUploadFile;
}

bool TorvalineWebPage::pageLinkClicked() const
{
    return m_pageLinkClicked;
}

void TorvalineWebPage::setPageLinkClicked(bool clicked)
{
    m_pageLinkClicked = clicked;
}

bool TorvalineWebPage::extension(Extension, const ExtensionOption *, ExtensionReturn *)
{
    return false;
}

QString TorvalineWebPage::userAgentForUrl(const QUrl &) const
{
    return userAgentFor(m_phoneMode, m_resolution);
}

QUrl TorvalineWebPage::webAppAddress()
{
    const WebAppManager *webApp = WebAppManager::current();
    if (!webApp)
        return QUrl();
    // A local app starts from a file on disk; for others the manifest path itself is taken as the
    // address. With no app open the result is an empty URL.
    if (webApp->isLocalWebApp())
        return QUrl::fromLocalFile(webApp->startFilePath());
    return QUrl(webApp->manifestPath());
}

bool TorvalineWebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    // WebKit passes a null frame when the request asks for a new window; such a request leaves the
    // page's state alone and goes straight to the base class.
    if (frame) {
        switch (type) {
        case NavigationTypeLinkClicked:
            m_currentUrl = request.url();
            emit LinkClicked(m_currentUrl);
            break;
        case NavigationTypeBackOrForward:
        case NavigationTypeReload:
            m_currentUrl = request.url();
            break;
        case NavigationTypeFormSubmitted:
        case NavigationTypeFormResubmitted:
            break;
        case NavigationTypeOther: {
            // The chosen file is forgotten here, whereas a form submission above keeps it, so
            // chosenUploadFile() still names it while the form is sent.
            m_chosenUploadFile.clear();
            m_currentUrl = request.url();
            // A script that moves the page elsewhere after a click leaves the
            // app; a frame inside the page that changes its address stays
            // in its frame.
            const ViewControllerInterface *controller = ViewControllerInterface::current();
            // With an app started at A, a click followed by a script move to B goes to the browser
            // view; a move back to A loads in place, as does a move without a click before it.
            if (frame == mainFrame() && controller && controller->isWebAppViewCurrent()
                && request.url() != webAppAddress()
                && !request.url().toString().isEmpty() && m_pageLinkClicked) {
                WriteLog(4, LogTag, "acceptNavigationRequest: to the browser view %s\n",
                         request.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
                emit switchToBrowserView(request.url());
                // One click allows one hand-over: the flag is used up, and returning false keeps
                // this page where it is.
                m_pageLinkClicked = false;
                return false;
            }
            break;
        }
        }
    }
    // Form submissions of the main frame get their address recorded only here, since the switch
    // skips them.
    if (frame == mainFrame()) {
        m_currentUrl = request.url();
        emit loadingUrl(m_currentUrl);
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

QString TorvalineWebPage::chooseFile(QWebFrame *, const QString &)
{
    StorageManager *store = StorageManager::instance();
    QString startFolder;
    if (store) {
        const QVariant stored = store->get(gSettingsGroup, QLatin1String(UploadFolderKey));
        // A missing entry is created empty, and the dialog then opens without a start folder.
        if (stored.isValid())
            startFolder = stored.toString();
        else
            store->set(gSettingsGroup, QLatin1String(UploadFolderKey), QString());
    }

    const QString chosen = DialogService::getOpenFileName(controlPanel(), tr("Select file to upload"), startFolder,
                                                          tr("All files (*.*)"));
    // A cancelled dialog and a refused file both give an empty string, which leaves the file input
    // without a file.
    m_chosenUploadFile = chosen.isEmpty() ? QString() : copyForUpload(chosen);
    return m_chosenUploadFile;
}

QString TorvalineWebPage::copyForUpload(const QString &chosenPath) const
{
    // Only the file name is kept, so two files called pic.png from different folders share one
    // target, and the later copy replaces the earlier one.
    const QString target = QDir::toNativeSeparators(fileUploadPath() + QDir::separator()
                                                    + QFileInfo(chosenPath).fileName());
    switch (UploadLimit::copyChosenFile(chosenPath, target)) {
    case UploadLimit::CopyResult::Copied:
        // The check runs on the finished copy, the very file that would be uploaded, and not on
        // the original.
        if (checkUploadFile(target))
            return target;
        // Refused: the copy is of no more use.
        QFile::remove(target);
        return QString();
    case UploadLimit::CopyResult::Refused:
        return QString();
    case UploadLimit::CopyResult::CopyFailed:
        break;
    }
    // The copy failed: the original goes up as it is; it is a regular file
    // within the limit, or it could not be opened at all.
    WriteLog(1, LogTag, "chooseFile: cannot copy %s into the upload folder\n", chosenPath);
    return chosenPath;
}

void TorvalineWebPage::javaScriptAlert(QWebFrame *, const QString &message)
{
    PhonePrompt::ask(tr("alert"), message, QMessageBox::Ok);
}

bool TorvalineWebPage::javaScriptConfirm(QWebFrame *, const QString &message)
{
    // Any answer other than Ok counts as a refusal, so the script's confirm() gets false.
    return PhonePrompt::ask(tr("confirm"), message, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool TorvalineWebPage::javaScriptPrompt(QWebFrame *, const QString &message, const QString &defaultValue,
                                        QString *result)
{
    // The engine's own dialog takes the page's text for markup whenever it
    // looks like some; this one shows it as it is.
    QInputDialog dialog(view());
    dialog.setWindowTitle(tr("JavaScript Prompt - %1").arg(mainFrame()->url().host()));
    // The label names the field's shortcut with "&": a page's "&" is doubled.
    dialog.setLabelText(QString(message).replace(QLatin1Char('&'), QLatin1String("&&")));
    // Looked up after setLabelText(), when the dialog has its label; plain text makes tags in the
    // message appear as typed.
    if (auto *label = dialog.findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dialog.setTextValue(defaultValue);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only on acceptance, so a cancelled prompt leaves result untouched. Accepting an
    // empty field still returns true, which lets the script tell an empty answer from a cancel.
    if (result)
        *result = dialog.textValue();
    return true;
}
