#include "workbench/ParentInspector.h"

#include "core/Diagnostics.h"
#include "workbench/FrontendWatch.h"
#include "workbench/WebInspector.h"
#include "workbench/WindowPlacement.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QWebPage>
#include <QWebSettings>

namespace {

// QWebInspector reads its front end's address from this property; without
// it the engine opens its own front end.
const char gInspectorUrlProperty[] = "_q_inspectorUrl";
// Set to a non-empty value, the window stays visible in the remote mode, so
// the debug back-end page can be watched at work.
const char gConsoleVariable[] = "BRIN_SIMULATOR_CONSOLE";

QLabel *frameLabel(QWidget *parent, const QString &styleSheet)
{
    auto *label = new QLabel(parent);
    label->setStyleSheet(styleSheet);
    return label;
}

QLabel *stretchedLabel(QWidget *parent, const QString &styleSheet, QSizePolicy::Policy horizontal,
                       QSizePolicy::Policy vertical)
{
    QLabel *label = frameLabel(parent, styleSheet);
    label->setSizePolicy(horizontal, vertical);
    label->setScaledContents(true);
    return label;
}

QBoxLayout *tightLayout(QBoxLayout::Direction direction)
{
    auto *layout = new QBoxLayout(direction);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QBoxLayout *row(QWidget *left, QWidget *middle, QWidget *right)
{
    QBoxLayout *layout = tightLayout(QBoxLayout::LeftToRight);
    layout->addWidget(left);
    layout->addWidget(middle);
    layout->addWidget(right);
    return layout;
}

} // namespace

ParentInspector::ParentInspector()
    : TorvalineWidget(nullptr)
{
    qCDebug(lcWorkbench) << "ParentInspector::ParentInspector()";
    buildFrame();
    setWindowTitle(QStringLiteral("Web Inspector"));
    setWindowIcon(QIcon(QStringLiteral(":/resources/icons/i_noIcon.png")));
    connect(m_inspector, &WebInspector::reloadInspector, this, &ParentInspector::reload);
    // The front end's own reload (its Ctrl+R, the browser inspector's) is
    // the program's reload, which waits while the page stands at a break.
    connect(m_inspector->frontendWatch(), &FrontendWatch::reloadRequested, this, &ParentInspector::reload);
}

void ParentInspector::buildFrame()
{
    QLabel *topLeft = frameLabel(
        this, QStringLiteral("min-width:208px;min-height:53px;background-image:url(:/Window-assets/"
                             "top_left_for_webinspector.png);background-repeat:no-repeat;"));
    QLabel *topMiddle = stretchedLabel(
        this,
        QStringLiteral("min-height:53px;background-image:url(:/Window-assets/top_middle.png);"
                       "background-repeat:repeat-x;background-position:left top;"),
        QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *topRight = new QFrame(this);
    topRight->setObjectName(closeHandleName());
    topRight->setStyleSheet(QStringLiteral("min-width:208px;min-height:53px;background-image:url(:/Window-assets/"
                                           "top_right_for_webinspector.png);background-repeat:no-repeat;"));

    QLabel *left = stretchedLabel(this, QStringLiteral("min-width:9px;background-image:url(:/Window-assets/window_left.png);"),
                                  QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The layout puts the inspector into the window.
    m_inspector = new WebInspector;
    QLabel *right = stretchedLabel(this,
                                   QStringLiteral("min-width:9px;background-image:url(:/Window-assets/window_right.png);"
                                                  "background-position:right top;"),
                                   QSizePolicy::Fixed, QSizePolicy::Expanding);

    QLabel *bottomLeft = frameLabel(this, QStringLiteral("min-height:33px;min-width:208px;background-image:url(:/"
                                                         "Window-assets/bot_left.png);background-position:left bottom;"));
    QLabel *bottomMiddle = stretchedLabel(
        this,
        QStringLiteral("min-height:33px;background-image:url(:/Window-assets/bot_middle.png);"
                       "background-position:left bottom;"),
        QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *bottomRight = new QFrame(this);
    bottomRight->setCursor(Qt::SizeFDiagCursor);
    bottomRight->setStyleSheet(QStringLiteral("background-image:url(:/Window-assets/bot_right_with_expand.png); "
                                              "background-repeat:no-repeat;min-width:16px;min-height:12px;"
                                              "background-position:right bottom;"));
    // Sits on the corner outside any layout; dragging it resizes the window.
    QLabel *expander = frameLabel(bottomRight, QStringLiteral("background-image:url(:/Window-assets/expander_icon.png); "
                                                              "background-repeat:no-repeat;min-width:12px;"
                                                              "min-height:11px;margin-left:-2px;margin-top:11px;"));
    expander->setObjectName(resizeHandleName());

    QBoxLayout *rows = tightLayout(QBoxLayout::TopToBottom);
    rows->addLayout(row(topLeft, topMiddle, topRight));
    rows->addLayout(row(left, m_inspector, right));
    rows->addLayout(row(bottomLeft, bottomMiddle, bottomRight));
    QBoxLayout *window = tightLayout(QBoxLayout::LeftToRight);
    window->addLayout(rows);
    setLayout(window);

    // The base class drags, closes and resizes the window through these.
    const QList<QWidget *> handles{topLeft, topMiddle, topRight, expander};
    for (QWidget *handle : handles)
        handle->installEventFilter(this);
}

QUrl ParentInspector::remoteFrontendUrl()
{
    return QUrl(QStringLiteral("qrc:/debug-agent/backend/backend.html"));
}

void ParentInspector::setPage(QWebPage *page)
{
    if (!page || (page == m_inspector->page() && m_frontendRemote == m_remoteDebugging))
        return;
    // The engine keeps the old front end for the same page: it goes first,
    // or the next show brings it back instead of the one asked for now.
    if (page == m_inspector->page()) {
        m_inspector->closeFrontend();
        m_inspector->setPage(nullptr);
    }
    m_frontendRemote = m_remoteDebugging;
    page->settings()->setAttribute(QWebSettings::DeveloperExtrasEnabled, true);
    // An invalid value removes the property, which gives the engine's own
    // front end, wherever this engine version keeps it.
    const QVariant frontend = m_remoteDebugging ? QVariant(remoteFrontendUrl()) : QVariant();
    m_inspector->setProperty(gInspectorUrlProperty, frontend);
    qCDebug(lcWorkbench) << "inspectorUrl" << frontend;
    m_inspector->setPage(page);
    // The front end is opened when the inspector is shown.
    m_inspector->hide();
    m_inspector->show();
    if (m_remoteDebugging) {
        show();
        if (qEnvironmentVariableIsEmpty(gConsoleVariable))
            hide();
    }
    qCDebug(lcWorkbench) << "m_inspector ready";
}

void ParentInspector::parkOutOfSight()
{
    show();
    if (!m_onScreen)
        return;
    m_savedPosition = pos();
    move(0, -3000);
    m_onScreen = false;
}

void ParentInspector::returnToScreen()
{
    if (m_onScreen)
        return;
    move(m_savedPosition);
    m_onScreen = true;
}

void ParentInspector::placeBesideWindow(const QRect &anchor, const QRect &area)
{
    // Beside it, so that neither its screen nor its keys are covered.
    setGeometry(placeBeside(anchor, size(), area, minimumSizeHint().width()));
    m_savedPosition = pos();
}

void ParentInspector::closeEvent(QCloseEvent *event)
{
    TorvalineWidget::closeEvent(event);
    emit inspectorClose();
}
