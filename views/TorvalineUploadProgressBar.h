#pragma once

#include "views/TorvalineAbstractPopup.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// The popup a page view shows while a form uploads a file: the file's name,
// the amount sent and a progress bar, with a back button on touch phones
// or the right soft key otherwise to cancel.
class TorvalineUploadProgressBar : public TorvalineAbstractPopup
{
    Q_OBJECT

public:
    explicit TorvalineUploadProgressBar(QWidget *parent = nullptr);
    ~TorvalineUploadProgressBar() override;

    void setFileName(const QString &name);
    void setProgress(qint64 bytesReceived, qint64 bytesTotal);

    void detach() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void closeProgressBar();

public slots:
    void closeDownloadProgressBar();
    void close();

private:
    QWidget *m_form = nullptr;
    QPushButton *m_backButton = nullptr;
    QLabel *m_fileName = nullptr;
    QLabel *m_fileSize = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QFrame *m_softkeyFrame = nullptr;
};
