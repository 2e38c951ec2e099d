/*
 * Shows the start page at the fixed size of the chosen resolution and gives its scripts the shared
 * DefaultPage object. The overrides of SimWebView's hooks are deliberately empty.
 */
#include "views/DefaultPageView.h"

#include "core/ProfileHelpers.h"
#include "runtime/DefaultPage.h"

#include <QWebFrame>

DefaultPageView::DefaultPageView(int mode, int resolution)
    : SimWebView(mode, resolution, nullptr)
{
    setGeometry(0, 0, screenWidthForResolution(resolution), screenHeightForResolution(resolution));
    connect(page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &DefaultPageView::jsWindowObjectClearedSlot);
}

// Leaves both strings untouched.
bool DefaultPageView::openTextEntryWindow(QString *, QString *)
{
    return true;
}

void DefaultPageView::updateCursor(QEvent *)
{
}

void DefaultPageView::showDialogBox(const QString &)
{
}

void DefaultPageView::injectApis()
{
}

void DefaultPageView::installNavigation()
{
}

void DefaultPageView::resizeVideoPlayer()
{
}

void DefaultPageView::jsWindowObjectClearedSlot()
{
    // Added again after every navigation and reload clears the window object.
    page()->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("DefaultPage"), DefaultPage::instance());
}
