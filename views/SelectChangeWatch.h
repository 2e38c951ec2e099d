#pragma once

#include <QObject>
#include <QPointer>

class QWebElement;
class SelectListPopup;

// Follows the page's changes to the select whose keypad list is open. A
// script in the select's frame observes the select's entries and, after
// each change, tells the watch where the entry the user has highlighted
// went, so the list never applies a choice by position to a changed list.
// One watch serves a frame and lives with it: the frame's observers call it
// until they learn that their list is gone.
class SelectChangeWatch : public QObject
{
    Q_OBJECT

public:
    // Starts watching select for list, which shows entryCount entries; the
    // watching for an earlier list of the frame ends. A list whose entries
    // the page's do not match (or a null select) goes unwatched.
    static void start(const QWebElement &select, SelectListPopup *list, int entryCount);

    // For the frame's observers: the row the user has highlighted, -1 for
    // none, -2 when the observer's list is gone.
    Q_INVOKABLE int highlightedRow(int token) const;
    // For the frame's observers: after a change the highlighted entry is at
    // row of entryCount entries; -1 when it was removed.
    Q_INVOKABLE void moved(int token, int row, int entryCount);

private:
    explicit SelectChangeWatch(QObject *frame);

    bool isCurrent(int token) const;

    QPointer<SelectListPopup> m_list;
    int m_token = 0;
};
