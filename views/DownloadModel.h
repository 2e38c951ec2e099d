#ifndef KORDANE_VIEWS_DOWNLOADMODEL_H
#define KORDANE_VIEWS_DOWNLOADMODEL_H

#include <QAbstractListModel>
#include <QList>

class DownloadItem;

// The rows of the download screen, one DownloadItem each, in the order they
// were added. The view shows the items themselves as index widgets, so the
// model has no data of its own.
class DownloadModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit DownloadModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Removes the rows whose download is not running, from the last one
    // asked for down to the first; running downloads keep their rows. The
    // removed items are deleted later.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    void appendItem(DownloadItem *item);
    DownloadItem *item(int row) const;
    int rowOf(const DownloadItem *item) const;
    const QList<DownloadItem *> &items() const { return m_items; }

private:
    QList<DownloadItem *> m_items;
};

#endif
