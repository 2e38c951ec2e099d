/*
 * Keeps a flat list of item pointers behind Qt's list-model calls, announcing each insertion and
 * removal through the begin/end pairs so that attached views stay in step.
 */
#include "views/DownloadModel.h"

#include "views/DownloadItem.h"

DownloadModel::DownloadModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int DownloadModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant DownloadModel::data(const QModelIndex &index, int role) const
{
    Q_UNUSED(index)
    Q_UNUSED(role)
    return QVariant();
}

bool DownloadModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid())
        return false;
    // The range is cut to the rows that exist: with 3 items, row 1 and count 5 give last = 2.
    const int last = qMin(row + count, m_items.size()) - 1;
    for (int i = last; i >= qMax(row, 0); --i) {
        DownloadItem *item = m_items.at(i);
        if (item->isDownloading())
            continue;
        // Rows go one at a time because a running download may lie between two removed ones;
        // counting down keeps the indexes still to visit valid.
        beginRemoveRows(QModelIndex(), i, i);
        m_items.removeAt(i);
        item->disconnect();
        item->deleteLater();
        endRemoveRows();
    }
    return true;
}

void DownloadModel::appendItem(DownloadItem *item)
{
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size());
    m_items.append(item);
    endInsertRows();
}

DownloadItem *DownloadModel::item(int row) const
{
    return m_items.value(row);
}

int DownloadModel::rowOf(const DownloadItem *item) const
{
    return m_items.indexOf(const_cast<DownloadItem *>(item));
}
