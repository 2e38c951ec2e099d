#ifndef KORDANE_VIEWS_DOWNLOADMANAGER_H
#define KORDANE_VIEWS_DOWNLOADMANAGER_H

#include "views/TorvalineAbstractPopup.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

class DownloadItem;
class DownloadModel;
class QFrame;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTableView;

// The phone's download screen: an in-screen popup listing the user's
// downloads, one DownloadItem row each, with a "Clear Downloads" menu. The
// list is kept between runs in the settings group "downloadmanager".
class DownloadManager : public TorvalineAbstractPopup
{
    Q_OBJECT
    Q_PROPERTY(RemovePolicy removePolicy READ removePolicy WRITE setRemovePolicy)

public:
    enum RemovePolicy { Never = 0, Exit = 1, SuccessFullDownload = 2 };
    Q_ENUM(RemovePolicy)

    explicit DownloadManager(QWidget *parent = nullptr);
    ~DownloadManager() override;

    // The one download screen of the page views, created without a parent on
    // first use. It dies with the view it is shown in; the next call then
    // creates a new one, which loads the saved list again.
    static DownloadManager *instance();

    RemovePolicy removePolicy() const { return m_removePolicy; }
    void setRemovePolicy(RemovePolicy policy);

    void addItem(DownloadItem *item);
    DownloadModel *model() const { return m_model; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void detach() override;

public slots:
    // Downloads `request` to `fullFilePath`, or to the URL's name in the
    // download folder when the path is empty; the screen comes up at once.
    void download(const QNetworkRequest &request, const QString &fullFilePath);
    void download(const QNetworkRequest &request);
    void download(const QUrl &url);
    void handleDownloadContent(QNetworkReply *reply, const QString &fullFilePath);
    void showDownloadManager();
    void cleanup();
    void close();
    void save();
    void showClearDownloadMenu();

private:
    void updateRow(DownloadItem *item, bool remove);
    void removeRow(int row);
    void loadList();
    void updateEmptyNote();
    void updateMenuState();
    void enableView();

    DownloadModel *m_model = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
    RemovePolicy m_removePolicy = Never;
    QWidget *m_form = nullptr;
    QFrame *m_overlayFrame = nullptr;
    QTableView *m_downloadsView = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_optionButton = nullptr;
    QLabel *m_optionLabel = nullptr;
    QPushButton *m_clearDownloadButton = nullptr;
    QLabel *m_emptyNote = nullptr;
};

#endif
