#ifndef KORDANE_VIEWS_DOWNLOADITEM_H
#define KORDANE_VIEWS_DOWNLOADITEM_H

#include <QTimer>
#include <QUrl>
#include <QWidget>

class DownloadJob;
class QFrame;
class QLabel;
class QNetworkReply;
class QProgressBar;
class QPushButton;

// One row of the download screen: shows a download's file name, progress,
// sizes and one of four indicators (downloading with a pause button, try
// again, failed, done). The download itself is a DownloadJob the row only
// observes and steers.
class DownloadItem : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 70;
    static constexpr int OpenDelayMs = 500;

    // Downloads the body of `reply` (none for a row restored from the list)
    // to `fullFilePath`, or to the URL's name in the download folder.
    DownloadItem(const QString &fullFilePath, QNetworkReply *reply, QWidget *parent = nullptr);
    ~DownloadItem() override;

    // Shows a download of an earlier run as the list stored it; the stored
    // error decides the indicators.
    void setRestoredState(const QUrl &url, const QString &location, int storedError);

    QUrl url() const;
    // The file the download is written to.
    QString filePath() const;
    // The reply's last error; 0 while none.
    int error() const;
    // The total size once known; 0 before.
    qint64 totalBytes() const { return m_totalBytes; }

    // While the pause button is enabled.
    bool isDownloading() const;
    // When the pause, try-again and failed indicators are all hidden.
    bool isFinishedSuccessfully() const;
    bool isFailed() const;
    bool isProgressVisible() const;

signals:
    // The row changed; `remove` asks the download screen to drop it.
    void statusChanged(bool remove = false);

public slots:
    void stop();
    void tryAgain();
    void openDownloadItemInExplorer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void showStarted();
    void showProgress(qint64 bytesReceived, qint64 bytesTotal);
    void showFileError(bool whileOpening);
    void showStopped();
    void showEnded();
    void showPathLabel();
    void setIndicator(QWidget *indicator, bool shown);

    DownloadJob *m_job = nullptr;
    qint64 m_totalBytes = 0;
    bool m_fileErrorShown = false;
    QWidget *m_form = nullptr;
    QFrame *m_doneButton = nullptr;
    QPushButton *m_failedButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QPushButton *m_tryAgainButton = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_downloadInfoLabel = nullptr;
    QLabel *m_downloadPathLabel = nullptr;
    QLabel *m_fileNameLabel = nullptr;
    QTimer m_openTimer;
};

#endif
