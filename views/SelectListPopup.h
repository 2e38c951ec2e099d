#pragma once

#include "views/TorvalineAbstractPopup.h"

#include <QAbstractItemView>
#include <QSet>

class QListView;
class QWebSelectData;
class SelectListModel;

// The list of a page's select on a keypad phone, drawn over the page in the
// phone screen: up and down move through its options, OK or the left soft
// key chooses one, the right soft key closes the list without a change. The
// PC's arrow keys, Return and Escape do the same. Group labels, separators
// and disabled options are passed over. Keys act when released, as the
// views' keys do, so the release of the key that chose an entry never opens
// the list again.
class SelectListPopup : public TorvalineAbstractPopup
{
    Q_OBJECT

public:
    explicit SelectListPopup(QWidget *parent = nullptr);
    ~SelectListPopup() override;

    // Lays the select's entries over view, its selected entry current. The
    // list reads data while it is shown.
    void showList(QWidget *view, const QWebSelectData &data);
    // The index in the select's list of the current entry; -1 for none.
    int currentIndex() const;
    // The page changed the select's entries, which are entryCount now: the
    // list shows them anew, with the entry the user had at row; the list
    // closes when that entry can no longer be chosen or the engine counts
    // the entries otherwise.
    void follow(int row, int entryCount);
    // The data goes away: the list reads no more of it.
    void forgetData();

    void detach() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The user chose the entry at this index of the select's list.
    void chosen(int index);
    // The list left the screen, with or without a choice.
    void closed();

private:
    // One phone key going down or up; false for keys the list leaves alone.
    bool handleKey(int keyCode, bool press, bool autoRepeat);
    void step(int direction);
    void choose();
    void makeCurrent(int row, QAbstractItemView::ScrollHint hint);

    SelectListModel *m_model;
    QListView *m_list;
    // Keys pressed while the list was shown: a release acts only after its
    // own press, never for a press that came before the list.
    QSet<int> m_heldKeys;
};
