/*
 * Shows one download as a row and lets the user stop, retry or open it. The transfer itself
 * belongs to a DownloadJob, whose signals drive the show functions; stop() and tryAgain() pass the
 * user's wishes back to it. The row keeps no state variable of its own: queries such as
 * isDownloading() and isFailed() read which indicators are enabled or hidden, so changing an
 * indicator changes the answer.
 */
#include "views/DownloadItem.h"

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/PhonePrompt.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "core/WebAppManager.h"
#include "runtime/VeskNetworkAccessManager.h"
#include "views/DownloadForms.h"
#include "views/DownloadJob.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>

#include <climits>

namespace {

const char *const LogTag = "DownloadItem";
const int FileNameWidth = 140;

int currentScreenWidth()
{
    // Without a current manager, the resolution is looked up from an empty string.
    const WebAppManager *manager = WebAppManager::current();
    return screenWidthForResolution(resolutionFromString(manager ? manager->resolution() : QString()));
}

} // namespace

DownloadItem::DownloadItem(const QString &fullFilePath, QNetworkReply *reply, QWidget *parent)
    : QWidget(parent)
{
    WriteLog(4, LogTag, "Constructing..\n");
    initDownloadForms();
    m_form = loadDeviceForm(QStringLiteral("downloaditem.ui"), this);
    // Without its form the row stays an empty shell without a job, which is why the public
    // functions check their pointers. The reply is ended here because no job will take it over.
    if (!m_form) {
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
        return;
    }
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DownloadItem"));
    // The size is fixed first, since the form's geometry on the next line uses width().
    setFixedSize(currentScreenWidth(), RowHeight);
    m_form->setGeometry(0, 0, width(), RowHeight);

    m_doneButton = m_form->findChild<QFrame *>(QStringLiteral("doneButton"));
    m_failedButton = m_form->findChild<QPushButton *>(QStringLiteral("failedButton"));
    m_pauseButton = m_form->findChild<QPushButton *>(QStringLiteral("pauseButton"));
    m_tryAgainButton = m_form->findChild<QPushButton *>(QStringLiteral("tryAgainButton"));
    m_progressBar = m_form->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    m_downloadInfoLabel = m_form->findChild<QLabel *>(QStringLiteral("downloadInfoLabel"));
    m_downloadPathLabel = m_form->findChild<QLabel *>(QStringLiteral("downloadPathLabel"));
    m_fileNameLabel = m_form->findChild<QLabel *>(QStringLiteral("fileNameLabel"));

    // A maximum equal to the minimum of 0 makes the bar show a busy state until a size is known.
    m_progressBar->setMaximum(0);
    setIndicator(m_tryAgainButton, false);
    setIndicator(m_doneButton, false);
    setIndicator(m_failedButton, false);
    m_downloadPathLabel->hide();

    // The job works with the network manager that issued the reply, or with the shared one if
    // there is no reply.
    m_job = new DownloadJob(fullFilePath, reply ? reply->manager() : VeskNetworkAccessManager::instance(), this);
    connect(m_job, &DownloadJob::started, this, &DownloadItem::showStarted);
    connect(m_job, &DownloadJob::progress, this, &DownloadItem::showProgress);
    connect(m_job, &DownloadJob::fileError, this, &DownloadItem::showFileError);
    // Of the state changes, only a stop is handled here; an ended transfer arrives through
    // finished().
    connect(m_job, &DownloadJob::stateChanged, this, [this](DownloadJob::State state) {
        if (state == DownloadJob::Stopped)
            showStopped();
    });
    connect(m_job, &DownloadJob::finished, this, &DownloadItem::showEnded);
    connect(m_pauseButton, &QPushButton::clicked, this, &DownloadItem::stop);
    m_openTimer.setSingleShot(true);
    // Started after the connections are made, so signals sent during start() already reach the
    // row.
    m_job->start(reply);
    m_tryAgainButton->installEventFilter(this);
}

DownloadItem::~DownloadItem()
{
    WriteLog(4, LogTag, "Destructing...\n");
}

void DownloadItem::setRestoredState(const QUrl &url, const QString &location, int storedError)
{
    if (!m_job)
        return;
    // Restoring comes first, because the indicators below are chosen from the state it leaves in
    // the job.
    m_job->restore(url, location, storedError);
    m_fileNameLabel->setText(m_fileNameLabel->fontMetrics().elidedText(QFileInfo(location).fileName(),
                                                                         Qt::ElideRight, FileNameWidth));
    // The size comes from the file on disk and is 0 if the file is gone.
    m_totalBytes = QFileInfo(location).size();
    m_downloadInfoLabel->setText(tr("Downloaded: %1").arg(fileSizeText(m_totalBytes)));
    setIndicator(m_pauseButton, false);
    m_progressBar->hide();
    setIndicator(m_failedButton, m_job->state() == DownloadJob::Failed);
    setIndicator(m_tryAgainButton, m_job->state() == DownloadJob::Stopped);
    setIndicator(m_doneButton, m_job->state() == DownloadJob::Finished);
    m_downloadPathLabel->setText(tr("files > ") + downloadDirectoryPath());
    m_downloadPathLabel->setVisible(m_job->state() != DownloadJob::Failed);
}

QUrl DownloadItem::url() const
{
    return m_job ? m_job->url() : QUrl();
}

QString DownloadItem::filePath() const
{
    return m_job ? m_job->destinationPath() : QString();
}

int DownloadItem::error() const
{
    return m_job ? int(m_job->error()) : 0;
}

bool DownloadItem::isDownloading() const
{
    // The pause button is enabled exactly while setIndicator() shows it, so it doubles as the
    // running flag.
    return m_pauseButton && m_pauseButton->isEnabled();
}

bool DownloadItem::isFinishedSuccessfully() const
{
    // Success is found by elimination: no other indicator is showing. isHidden() is used because
    // isVisible() would also be false for a row whose parent is not on screen.
    return m_form && m_pauseButton->isHidden() && m_tryAgainButton->isHidden() && m_failedButton->isHidden();
}

bool DownloadItem::isFailed() const
{
    return m_failedButton && !m_failedButton->isHidden();
}

bool DownloadItem::isProgressVisible() const
{
    return m_progressBar && !m_progressBar->isHidden();
}

void DownloadItem::stop()
{
    if (m_job)
        m_job->stop();
}

void DownloadItem::tryAgain()
{
    // The first call disables the button, so a second release before the next stop does nothing.
    if (!m_tryAgainButton || !m_tryAgainButton->isEnabled())
        return;
    setIndicator(m_tryAgainButton, false);
    setIndicator(m_pauseButton, true);
    m_progressBar->show();
    m_downloadPathLabel->hide();
    m_job->retry();
    emit statusChanged(false);
}

void DownloadItem::openDownloadItemInExplorer()
{
    const QFileInfo file(filePath());
    if (file.exists()) {
        // Opens the folder that holds the file, not the file itself.
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
        return;
    }
    const QMessageBox::StandardButton answer =
        PhonePrompt::ask(tr("error"), file.fileName() + tr(" not found"), QMessageBox::Ok);
    // Confirming that the file is gone is the one case that sends true; the other signals in this
    // code send false.
    if (answer == QMessageBox::Ok)
        emit statusChanged(true);
}

bool DownloadItem::eventFilter(QObject *watched, QEvent *event)
{
    // A left release on the button starts the retry and is consumed here, so the button never
    // completes a click of its own.
    if (watched == m_tryAgainButton && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        tryAgain();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DownloadItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A click opens the folder only once the progress bar is gone and no error is recorded. The
    // delay gives a double click time to cancel it, and the unique connection stops repeated
    // clicks from opening the folder several times.
    if (event->button() == Qt::LeftButton && m_progressBar && m_progressBar->isHidden() && error() == 0) {
        connect(&m_openTimer, &QTimer::timeout, this, &DownloadItem::openDownloadItemInExplorer,
                Qt::UniqueConnection);
        m_openTimer.start(OpenDelayMs);
    }
    QWidget::mouseReleaseEvent(event);
}

void DownloadItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Drops the opening that the first release had scheduled. The release that ends the double
    // click schedules a new one, so the folder opens once, not twice.
    disconnect(&m_openTimer, &QTimer::timeout, this, &DownloadItem::openDownloadItemInExplorer);
    m_openTimer.stop();
    QWidget::mouseDoubleClickEvent(event);
}

void DownloadItem::showStarted()
{
    setIndicator(m_pauseButton, true);
    // Cleared for a new attempt, otherwise showEnded() would keep the old error text in place of
    // the size.
    m_fileErrorShown = false;
    m_downloadInfoLabel->clear();
    m_progressBar->setValue(0);
    m_fileNameLabel->setText(m_fileNameLabel->fontMetrics().elidedText(QFileInfo(filePath()).fileName(),
                                                                         Qt::ElideRight, FileNameWidth));
}

void DownloadItem::showProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // A total of -1 means the server announced no size, so the bar goes back to its busy state.
    if (bytesTotal == -1) {
        m_progressBar->setValue(0);
        m_progressBar->setMaximum(0);
    } else {
        // The bar counts in int, so larger values are capped: a total of 3,000,000,000 becomes
        // 2,147,483,647, and the bar is full from that many bytes on. The maximum is set first
        // because QProgressBar ignores a value above it.
        m_progressBar->setMaximum(int(qMin<qint64>(bytesTotal, INT_MAX)));
        m_progressBar->setValue(int(qMin<qint64>(bytesReceived, INT_MAX)));
    }
    m_totalBytes = bytesTotal > 0 ? bytesTotal : 0;
    m_downloadInfoLabel->setText(m_totalBytes > 0 ? tr("downloading: %1").arg(fileSizeText(m_totalBytes))
                                                  : tr("downloading"));
}

void DownloadItem::showFileError(bool whileOpening)
{
    m_fileErrorShown = true;
    m_downloadInfoLabel->setText(whileOpening ? tr("downloaded : Error ") : tr("Downloaded : Error"));
}

void DownloadItem::showStopped()
{
    // Holding back repaints makes the three changes appear together.
    setUpdatesEnabled(false);
    setIndicator(m_pauseButton, false);
    setIndicator(m_failedButton, false);
    setIndicator(m_tryAgainButton, true);
    setUpdatesEnabled(true);
}

void DownloadItem::showEnded()
{
    m_progressBar->hide();
    setIndicator(m_pauseButton, false);
    const DownloadJob::State state = m_job->state();
    if (state == DownloadJob::Failed) {
        WriteLog(4, LogTag, "error: %s %s\n", m_job->errorString(), m_job->url().toString());
        setIndicator(m_failedButton, true);
    }
    setIndicator(m_doneButton, state == DownloadJob::Finished);
    // Writes the folder and shows the label, so it has to run before a failure replaces the text.
    showPathLabel();
    // A failure names its reason where the folder would be.
    if (state == DownloadJob::Failed && !m_job->errorString().isEmpty())
        m_downloadPathLabel->setText(m_job->errorString());
    // An unannounced size is the size that arrived, so a finished download
    // without Content-Length is not taken for an empty one.
    if (state == DownloadJob::Finished)
        m_totalBytes = m_job->bytesTotal();
    // A file error stays readable instead of giving way to the size; any
    // other end shows what arrived, not what was announced.
    if (!m_fileErrorShown)
        m_downloadInfoLabel->setText(tr("Downloaded: %1").arg(fileSizeText(m_job->bytesReceived())));
    // Sent last, so a listener that queries the row finds its final state.
    emit statusChanged(false);
}

void DownloadItem::showPathLabel()
{
    m_downloadPathLabel->setText(tr("files > ") + downloadDirectoryPath());
    m_downloadPathLabel->show();
}

// Enabled and visible always change together, because some queries read one and some the other.
void DownloadItem::setIndicator(QWidget *indicator, bool shown)
{
    indicator->setEnabled(shown);
    indicator->setVisible(shown);
}
