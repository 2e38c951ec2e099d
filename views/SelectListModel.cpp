/*
 * Presents the engine's select data as a flat Qt list for the keypad. fill() sorts the entries
 * into kinds and collects the rows that can be chosen; data() then asks the engine's data for
 * texts as rows are drawn, and nextChoosable() searches the collected rows. The data is held by
 * pointer and not owned, so it must stay alive until another fill replaces it.
 */
#include "views/SelectListModel.h"

#include <QColor>
#include <QFont>
#include <QTextDocument>
#include <qwebkitplatformplugin.h>

#include <algorithm>

SelectListModel::SelectListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SelectListModel::fill(const QWebSelectData *data)
{
    beginResetModel();
    m_data = data;
    m_kinds.clear();
    m_choosable.clear();
    m_initialRow = -1;
    const int count = data ? data->itemCount() : 0;
    m_kinds.reserve(size_t(count));
    int selected = -1;
    for (int row = 0; row < count; ++row) {
        Kind kind = Kind::Option;
        switch (data->itemType(row)) {
        case QWebSelectData::Option:
            kind = data->itemIsEnabled(row) ? Kind::Option : Kind::DisabledOption;
            break;
        case QWebSelectData::Group:
            kind = Kind::Group;
            break;
        case QWebSelectData::Separator:
            kind = Kind::Separator;
            break;
        }
        // One kind is kept for each entry, so a row number is also the index into m_kinds.
        m_kinds.push_back(kind);
        if (kind != Kind::Option)
            continue;
        // Rows are added in rising order, which the binary searches in nextChoosable() need.
        m_choosable.push_back(row);
        if (selected < 0 && data->itemIsSelected(row))
            selected = row;
    }
    if (selected >= 0)
        m_initialRow = selected;
    else if (!m_choosable.empty())
        m_initialRow = m_choosable.front();
    endResetModel();
}

bool SelectListModel::isChoosable(int row) const
{
    return row >= 0 && size_t(row) < m_kinds.size() && m_kinds[size_t(row)] == Kind::Option;
}

int SelectListModel::nextChoosable(int row, int direction) const
{
    // With choosable rows 1, 3 and 6, a step down from 3 gives 6 and a step up gives 1. The
    // starting row need not be choosable: up from 4 gives 3, and down from -1 gives 1. Down from 6
    // stays at 6.
    if (direction > 0) {
        const auto next = std::upper_bound(m_choosable.begin(), m_choosable.end(), row);
        return next == m_choosable.end() ? row : *next;
    }
    const auto next = std::lower_bound(m_choosable.begin(), m_choosable.end(), row);
    return next == m_choosable.begin() ? row : *(next - 1);
}

int SelectListModel::rowCount(const QModelIndex &parent) const
{
    // Entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_kinds.size());
}

QVariant SelectListModel::data(const QModelIndex &index, int role) const
{
    // An emptied list has no data to ask, and a row past the last fill has no kind.
    if (!m_data || !index.isValid() || size_t(index.row()) >= m_kinds.size())
        return QVariant();
    const int row = index.row();
    const Kind kind = m_kinds[size_t(row)];
    switch (role) {
    case Qt::DisplayRole:
        return kind == Kind::Separator ? QString() : m_data->itemText(row);
    case Qt::ToolTipRole: {
        // A tip that looks like markup would be shown as markup.
        const QString tip = kind == Kind::Separator ? QString() : m_data->itemToolTip(row);
        return tip.isEmpty() ? QString() : Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal);
    }
    case Qt::ForegroundRole:
        if (kind == Kind::Group)
            return QColor(0x9e, 0xc8, 0xf0);
        return kind == Kind::DisabledOption ? QColor(0x77, 0x77, 0x77) : QColor(Qt::white);
    case Qt::BackgroundRole:
        return kind == Kind::Group ? QVariant(QColor(0x1a, 0x1a, 0x1a)) : QVariant();
    case Qt::FontRole:
        if (kind == Kind::Group) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags SelectListModel::flags(const QModelIndex &index) const
{
    // Without flags, Qt's views neither select nor enable labels, separators and disabled options.
    return isChoosable(index.row()) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
