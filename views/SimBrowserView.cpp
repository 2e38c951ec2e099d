/*
 * Holds the loading overlay for the in-app browser views and leaves page objects and buttons as
 * empty hooks.
 */
#include "views/SimBrowserView.h"

#include "core/Log.h"
#include "views/LoaderForm.h"

SimBrowserView::SimBrowserView(int mode, int resolution)
    : SimWebView(mode, resolution, nullptr)
{
    // Nothing answers the request, so a browser view offers no context menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

SimBrowserView::~SimBrowserView()
{
    WriteLog(4, "SimBrowserView", "Destructing...\n");
    // Deleting it here also takes it out of the view's children.
    delete m_loaderForm;
}

void SimBrowserView::injectApis()
{
}

void SimBrowserView::showLoaderForm()
{
}

void SimBrowserView::showNavigationButtons()
{
}

void SimBrowserView::setProgress(int value)
{
    // No overlay exists before the first load.
    if (m_loaderForm)
        m_loaderForm->progressBar->setValue(value);
}
