/*
 * Turns download requests into rows of a table and keeps that table in step with the downloads and
 * the settings. A request becomes a network reply, the reply goes to a DownloadItem, and the item
 * is placed as a widget over its model row. From then on the item's statusChanged signal leads to
 * updateRow(), which reports errors and decides whether the row stays. The list is read once
 * during construction and written when the screen is detached or the history cleared. A null
 * m_downloadsView marks a screen without a usable form, so code touching the form's widgets has to
 * test it first.
 */
#include "views/DownloadManager.h"

#include "core/Diagnostics.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/PhonePrompt.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "core/WebAppManager.h"
#include "device/PhoneKeys.h"
#include "device/QTorvalineEvent.h"
#include "runtime/VeskNetworkAccessManager.h"
#include "views/DownloadForms.h"
#include "views/DownloadItem.h"
#include "views/DownloadJob.h"
#include "views/DownloadList.h"
#include "views/DownloadModel.h"
#include "views/PopupScreen.h"

#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>
#include <QWebSettings>

namespace {

const char *const LogTag = "DownloadManager";

// A QPointer turns null when the screen is deleted along with its parent view, which is how
// instance() notices that it has to create a new one.
QPointer<DownloadManager> gInstance;

QString currentResolution()
{
    const WebAppManager *manager = WebAppManager::current();
    return manager ? manager->resolution() : QString();
}

} // namespace

DownloadManager::DownloadManager(QWidget *parent)
    : TorvalineAbstractPopup(parent)
    , m_model(new DownloadModel(this))
    , m_manager(VeskNetworkAccessManager::instance())
{
    WriteLog(4, LogTag, "::DownloadManager\n");
    initDownloadForms();
    // Keeps mouse events the popup does not handle from travelling on to the view it is parented
    // to.
    setAttribute(Qt::WA_NoMousePropagation);
    m_form = loadDeviceForm(QStringLiteral("downloads.ui"), this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DownloadWindow"));

    const QString resolution = currentResolution();
    const ScreenResolution code = resolutionFromString(resolution);
    // The size is fixed only if the code converts back to the very text it came from; a text that
    // was merely mapped to some other resolution's code leaves the size alone.
    if (resolutionText(code) == resolution)
        setFixedSize(screenWidthForResolution(code), screenHeightForResolution(code));

    if (m_form) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_form);
        m_overlayFrame = m_form->findChild<QFrame *>(QStringLiteral("overlayFrame"));
        m_downloadsView = m_form->findChild<QTableView *>(QStringLiteral("downloadsView"));
        m_backButton = m_form->findChild<QPushButton *>(QStringLiteral("backButton"));
        m_optionButton = m_form->findChild<QPushButton *>(QStringLiteral("optionButton"));
        m_optionLabel = m_form->findChild<QLabel *>(QStringLiteral("optionButton"));
        m_clearDownloadButton = m_form->findChild<QPushButton *>(QStringLiteral("clearDownloadButton"));
        m_emptyNote = m_form->findChild<QLabel *>(QStringLiteral("emptyDownloadView_label_text"));
    }
    attachToScreen();
    if (!m_overlayFrame || !m_downloadsView || !m_clearDownloadButton || !m_emptyNote) {
        // Without its form the screen cannot show a list; it stays hidden and
        // downloads nothing.
        WriteLog(1, LogTag, "::DownloadManager the form \"downloads.ui\" is not usable\n");
        // Cleared even if the view itself was found and another widget is missing, because the
        // other methods take a non-null view to mean that the overlay, clear button and empty note
        // exist too. The back and option buttons are optional and tested where they are used.
        m_downloadsView = nullptr;
        hide();
        return;
    }

    m_downloadsView->setShowGrid(false);
    m_downloadsView->horizontalHeader()->hide();
    m_downloadsView->verticalHeader()->hide();
    m_downloadsView->setAlternatingRowColors(true);
    m_downloadsView->horizontalHeader()->setStretchLastSection(true);
    m_downloadsView->setModel(m_model);
    m_downloadsView->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    if (code == Res320x240 && resolutionText(code) == resolution)
        m_downloadsView->setFocus();

    m_overlayFrame->installEventFilter(this);
    if (m_backButton)
        connect(m_backButton, &QPushButton::clicked, this, &DownloadManager::close);
    if (m_optionButton)
        connect(m_optionButton, &QPushButton::clicked, this, &DownloadManager::showClearDownloadMenu);
    connect(m_clearDownloadButton, &QPushButton::clicked, this, &DownloadManager::cleanup);

    m_overlayFrame->hide();
    // Needs the model set on the view already, since addItem() attaches each restored row to a
    // model index.
    loadList();
    // Has to follow loadList(): adding the first row calls show(), and a restored list must not
    // bring the screen up by itself.
    hide();
}

DownloadManager::~DownloadManager()
{
    WriteLog(4, LogTag, "::~DownloadManager\n");
}

DownloadManager *DownloadManager::instance()
{
    if (!gInstance)
        gInstance = new DownloadManager(nullptr);
    return gInstance;
}

void DownloadManager::setRemovePolicy(RemovePolicy policy)
{
    if (m_removePolicy != policy)
        m_removePolicy = policy;
}

void DownloadManager::loadList()
{
    QSettings settings;
    const DownloadList list = DownloadList::load(settings);
    // If the constructor fixed the size, Qt keeps the widget within those limits and the stored
    // size has no effect.
    if (list.size.isValid())
        resize(list.size);
    bool known = false;
    // The policy is stored by its enum name: "Exit" gives 1, while a name the enum does not have
    // leaves known false and falls back to Never.
    const int policy = QMetaEnum::fromType<RemovePolicy>().keyToValue(list.policy.toLatin1().constData(), &known);
    m_removePolicy = known ? RemovePolicy(policy) : Never;

    for (const DownloadRecord &record : list.records) {
        auto *item = new DownloadItem(QString(), nullptr, this);
        // Done before addItem() connects statusChanged, so a signal sent while the state is being
        // restored cannot reach updateRow() and prompt about an old error.
        item->setRestoredState(record.url, record.location, record.error);
        addItem(item);
    }
    updateMenuState();
}

void DownloadManager::addItem(DownloadItem *item)
{
    WriteLog(4, "DownloadManager::addItem", "\n");
    if (!m_downloadsView)
        return;
    // The connection ends with the item or the screen, whichever goes first, so the captured
    // pointer is not used after the item is deleted.
    connect(item, &DownloadItem::statusChanged, this, [this, item](bool remove) { updateRow(item, remove); });
    m_model->appendItem(item);
    const int row = m_model->rowCount() - 1;
    if (row == 0)
        show();
    // The row must be in the model by now, as an invalid index would get no widget. The view takes
    // ownership of the item.
    m_downloadsView->setIndexWidget(m_model->index(row), item);
    m_downloadsView->setRowHeight(row, item->minimumHeight());
    m_downloadsView->setEnabled(true);
    m_downloadsView->selectRow(row);
    updateEmptyNote();
    updateMenuState();
    m_downloadsView->scrollToBottom();
}

void DownloadManager::download(const QNetworkRequest &request, const QString &fullFilePath)
{
    WriteLog(4, "DownloadManager::download", "%s\n", request.url().toString());
    attachToScreen();
    raise();
    showNormal();
    // Checked only after the screen is up: an empty URL still shows the list, but adds no row.
    if (request.url().isEmpty())
        return;
    // Applies the same redirect rule that DownloadJob uses for its retries, so a first attempt and
    // a repeated one behave alike.
    handleDownloadContent(m_manager->get(DownloadJob::withRedirectLimit(request)), fullFilePath);
}

void DownloadManager::download(const QNetworkRequest &request)
{
    download(request, QString());
}

void DownloadManager::download(const QUrl &url)
{
    download(QNetworkRequest(url), QString());
}

void DownloadManager::handleDownloadContent(QNetworkReply *reply, const QString &fullFilePath)
{
    if (!reply || reply->url().isEmpty())
        return;
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // Only an announced length of 0 is turned away. Without the header, as with a request just
    // sent, known is false and the download goes ahead with its size still open.
    if (known && length == 0)
        return;
    // With no list there is no row to take over the reply, so it is cancelled and deleted here.
    if (!m_downloadsView) {
        reply->abort();
        reply->deleteLater();
        return;
    }
    qCDebug(lcViews) << "DownloadManager::handleDownloadContent" << reply->url();
    addItem(new DownloadItem(fullFilePath, reply, this));
}

// Returns early only for a row that stays; every other path ends in its removal. An error such as
// 203 is shown with its code and the row then goes. A cancelled download, code 5, gets no prompt
// and stays so that it can be tried again, unless private browsing is on and its progress is
// hidden. A finished download stays too, unless it has no bytes or one of the conditions in marked
// applies.
void DownloadManager::updateRow(DownloadItem *item, bool remove)
{
    const int row = m_model->rowOf(item);
    if (row < 0 || !m_downloadsView)
        return;
    m_emptyNote->hide();
    m_downloadsView->setRowHeight(row, item->minimumHeight());

    if (!remove) {
        const bool privateBrowsing =
            QWebSettings::globalSettings()->testAttribute(QWebSettings::PrivateBrowsingEnabled);
        const bool finished = item->isFinishedSuccessfully();
        const bool marked = (!item->isProgressVisible() && privateBrowsing)
                            || (finished && m_removePolicy == SuccessFullDownload);
        if (finished && item->totalBytes() <= 0) {
            PhonePrompt::ask(tr("Error"), tr("Unable to download file."), QMessageBox::Ok);
        } else if (item->isFailed() && item->error() == 0) {
            // The data arrived but could not be saved: no network error to name.
            PhonePrompt::ask(tr("Error"), tr("Unable to download file."), QMessageBox::Ok);
        } else if (item->error() > 0 && item->error() != QNetworkReply::OperationCanceledError) {
            PhonePrompt::ask(tr("Error"), tr("Error downloading file. \nCode:%1").arg(item->error()), QMessageBox::Ok);
        } else if (!marked) {
            return;
        }
    }
    // Looked up again because the list may have changed while a prompt was open. If the item has
    // left the model, the negative row makes removeRow() skip the removal.
    removeRow(m_model->rowOf(item));
}

void DownloadManager::removeRow(int row)
{
    // Only the row goes: a download that failed never wrote its file, and a
    // finished one is the user's to keep.
    if (row >= 0)
        m_model->removeRows(row, 1);
    updateEmptyNote();
    updateMenuState();
    m_downloadsView->scrollToBottom();
}

void DownloadManager::updateEmptyNote()
{
    m_emptyNote->setVisible(m_model->rowCount() == 0);
}

void DownloadManager::updateMenuState()
{
    if (!m_downloadsView)
        return;
    const bool empty = m_model->rowCount() == 0;
    m_overlayFrame->setEnabled(!empty);
    if (!empty && m_optionButton)
        m_optionButton->setEnabled(true);
}

void DownloadManager::enableView()
{
    if (m_downloadsView)
        m_downloadsView->setEnabled(true);
}

// Works as a toggle: the option button and the left soft key open or close the menu with it, and a
// click on the open overlay closes it.
void DownloadManager::showClearDownloadMenu()
{
    if (!m_downloadsView)
        return;
    if (m_overlayFrame->isVisible()) {
        m_overlayFrame->hide();
    } else {
        m_clearDownloadButton->setEnabled(true);
        m_overlayFrame->show();
    }
    enableView();
}

void DownloadManager::cleanup()
{
    if (!m_downloadsView || m_model->rowCount() == 0)
        return;
    const QMessageBox::StandardButton answer =
        PhonePrompt::ask(tr("Clear downloads"), tr("Clear download history?"), QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        m_model->removeRows(0, m_model->rowCount());
        updateEmptyNote();
        updateMenuState();
        m_downloadsView->scrollToBottom();
        // Saved right away, so that under a policy that stores rows the cleared ones are gone even
        // if detach() is never reached.
        save();
    }
    m_overlayFrame->hide();
    enableView();
}

void DownloadManager::save()
{
    QList<DownloadRecord> records;
    for (const DownloadItem *item : m_model->items()) {
        DownloadRecord record;
        record.url = item->url();
        record.location = QFileInfo(item->filePath()).filePath();
        record.done = item->isFinishedSuccessfully();
        record.error = item->error();
        records.append(record);
    }
    QSettings settings;
    // Writes the policy as the enum name that loadList() looks up. Under Exit only the policy and
    // the size are written, not the rows.
    DownloadList::save(settings, QLatin1String(QMetaEnum::fromType<RemovePolicy>().valueToKey(m_removePolicy)),
                       size(), records, m_removePolicy != Exit);
}

// Stands in for QWidget::close(), which is not virtual, so a call through a QWidget pointer still
// gets Qt's own version. Here closing means detaching: the rows stay in the model and nothing
// stops their downloads.
void DownloadManager::close()
{
    detach();
}

void DownloadManager::detach()
{
    if (m_overlayFrame && m_overlayFrame->isVisible())
        m_overlayFrame->hide();
    enableView();
    save();
    const PopupScreen *screen = PopupScreen::current();
    // Hands the hidden screen to the current view, or leaves it without a parent if there is no
    // popup screen. The list is saved before this, and hide() comes last so that the screen ends
    // up hidden whatever the move does.
    reparent(screen ? screen->currentView() : nullptr, Qt::WindowFlags());
    hide();
}

void DownloadManager::showDownloadManager()
{
    attachToScreen();
    raise();
    showNormal();
}

bool DownloadManager::eventFilter(QObject *watched, QEvent *event)
{
    // Runs for every event, even while the screen is hidden; its result is the answer wherever
    // nothing below handles the event.
    const bool result = filterNavigationEvent(watched, event);
    if (!isVisible() || !m_downloadsView)
        return result;
    // The soft keys act on the screen on every phone: back never closes the
    // app under it.
    switch (releasedPhoneKey(event)) {
    case PhoneKeyLeftSoft:
        showClearDownloadMenu();
        return true;
    case PhoneKeyRightSoft:
        // With the menu open the first press only closes it; the next one leaves the screen.
        if (m_overlayFrame->isVisible())
            m_overlayFrame->hide();
        else
            detach();
        return true;
    // Swallowed, so the release does not reach the watched widget.
    case PhoneKeySelect:
        return true;
    default:
        break;
    }
    if (!isTouch() && int(event->type()) == EventSkinKeyRelease)
        return result;
    // The event type is tested before the cast, which is valid only for mouse events. The overlay
    // is visible when it gets a click, so the toggle hides it.
    if (watched == m_overlayFrame && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        showClearDownloadMenu();
        return true;
    }
    return result;
}
