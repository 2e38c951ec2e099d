#pragma once

#include <QAbstractListModel>

#include <vector>

class QWebSelectData;

// The entries of a select's list as the keypad list shows them. Texts come
// from the engine's data when a row is drawn, so only what is on the screen
// is ever read; the kind of each entry is taken once per fill, and the rows
// that can be chosen are kept in order, so that a step to the next of them
// costs a search, however many labels or disabled entries lie between.
class SelectListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit SelectListModel(QObject *parent = nullptr);

    // Takes the entries of data, which must outlive the fill; null empties
    // the list.
    void fill(const QWebSelectData *data);
    // Refills from the same data, which the page has changed.
    void refill() { fill(m_data); }

    // The first enabled option that is selected, else the first enabled
    // option; -1 when no row can be chosen.
    int initialRow() const { return m_initialRow; }
    bool isChoosable(int row) const;
    // The next row that can be chosen after row in direction (1 or -1); row
    // itself when there is none.
    int nextChoosable(int row, int direction) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    enum class Kind : unsigned char { Option, DisabledOption, Group, Separator };

    const QWebSelectData *m_data = nullptr;
    std::vector<Kind> m_kinds;
    std::vector<int> m_choosable;
    int m_initialRow = -1;
};
