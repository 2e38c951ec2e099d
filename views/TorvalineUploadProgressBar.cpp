/*
 * Shows a file name, the bytes sent and a percent bar over the page during an upload. Progress
 * comes in through the setters, and one signal goes out, sent by the back button or the right soft
 * key. That signal is only a request: the popup stays up until close() or detach() is called, or
 * the views reload or close.
 */
#include "views/TorvalineUploadProgressBar.h"

#include "core/Diagnostics.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "device/PhoneKeys.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

const char kTag[] = "TorvalineUploadProgressBar";

} // namespace

TorvalineUploadProgressBar::TorvalineUploadProgressBar(QWidget *parent)
    : TorvalineAbstractPopup(parent)
{
    WriteLog(4, kTag, "Constructing..\n");
    m_form = loadDeviceForm(QStringLiteral("torvalineUploadProgressBar.ui"), this);
    if (!m_form) {
        // Even without its form the popup must hear the right soft key, the
        // one way left to cancel the upload.
        attachToScreen();
        return;
    }
    resize(m_form->size());
    if (m_isTouch)
        m_backButton = m_form->findChild<QPushButton *>(QStringLiteral("backButton"));
    else
        m_softkeyFrame = m_form->findChild<QFrame *>(QStringLiteral("m_softkeyFrame"));
    m_fileName = m_form->findChild<QLabel *>(QStringLiteral("fileName"));
    m_fileSize = m_form->findChild<QLabel *>(QStringLiteral("fileSize"));
    m_progressBar = m_form->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    attachToScreen();
    if (m_backButton)
        connect(m_backButton, &QPushButton::clicked, this, &TorvalineUploadProgressBar::closeDownloadProgressBar);
}

TorvalineUploadProgressBar::~TorvalineUploadProgressBar()
{
    WriteLog(4, kTag, "Destructing...\n");
    if (m_form) {
        m_form->disconnect();
        m_form->deleteLater();
        m_form = nullptr;
    }
}

void TorvalineUploadProgressBar::setFileName(const QString &name)
{
    if (!m_fileName)
        return;
    // The name is cut to the label's width at this moment; a later change of width does not cut it
    // anew.
    m_fileName->setText(m_fileName->fontMetrics().elidedText(name, Qt::ElideRight, m_fileName->width()));
}

// Multiplying before dividing keeps the whole-number percent: 512 of 2048 bytes gives 51200 / 2048
// = 25, where 512 / 2048 would be 0.
void TorvalineUploadProgressBar::setProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // A total the network does not know yet shows what was sent, with no bar.
    const qint64 percent = bytesTotal > 0 ? bytesReceived * 100 / bytesTotal : 0;
    qCDebug(lcViews) << "Percent : " << percent << " bytesReceived=" << bytesReceived << " bytesTotal=" << bytesTotal;
    if (m_fileSize) {
        m_fileSize->setText(bytesTotal > 0 ? fileSizeValue(bytesReceived) + QLatin1Char('/') + fileSizeText(bytesTotal)
                                           : fileSizeText(bytesReceived));
    }
    if (m_progressBar)
        m_progressBar->setValue(int(percent));
}

void TorvalineUploadProgressBar::closeDownloadProgressBar()
{
    emit closeProgressBar();
}

void TorvalineUploadProgressBar::close()
{
    detach();
}

// Unlike detachFromScreen() this keeps the parent, so the view still deletes the popup with its
// other children. The call names QWidget because a plain close() would come back to this method
// without end.
void TorvalineUploadProgressBar::detach()
{
    removeFilterFromParent();
    QWidget::close();
}

bool TorvalineUploadProgressBar::eventFilter(QObject *watched, QEvent *event)
{
    if (filterNavigationEvent(watched, event))
        return true;
    if (!isVisible())
        return false;
    switch (releasedPhoneKey(event)) {
    case PhoneKeyRightSoft:
        emit closeProgressBar();
        return true;
    // OK has nothing to choose here but is still kept from the page.
    case PhoneKeySelect:
        return true;
    default:
        return false;
    }
}
