/*
 * Turns a phone mode and a resolution into a newly allocated page view, choosing between a
 * non-touch and a touch class for web app and browser pages. No pointer is kept here: the caller
 * gets a new view from each call and has to allow for nullptr from the web app and browser
 * functions.
 */
#include "views/SimWebViewFactory.h"

#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "views/DefaultPageView.h"
#include "views/SimBrowserViewNonTouch.h"
#include "views/SimBrowserViewTouchAndType.h"
#include "views/SimWebAppViewNonTouch.h"
#include "views/SimWebAppViewTouchAndType.h"

namespace {

const char *const LogTag = "SimWebViewFactory";

// Both touch modes share one view class, so the mode itself is passed on to its constructor.
bool isTouchMode(int mode)
{
    return mode == TouchAndType || mode == FullTouch;
}

} // namespace

namespace SimWebViewFactory {

SimWebView *createWebappView(int mode, int resolution)
{
    WriteLog(4, LogTag, "createWebappView...\n");
    if (mode == NonTouch) {
        WriteLog(4, LogTag, "created SimWebAppViewNonTouch\n");
        return new SimWebAppViewNonTouch(NonTouch, resolution);
    }
    if (isTouchMode(mode)) {
        WriteLog(4, LogTag, "created SimWebAppViewTouchAndType\n");
        return new SimWebAppViewTouchAndType(mode, resolution);
    }
    return nullptr;
}

SimWebView *createBrowserView(int mode, int resolution)
{
    WriteLog(4, LogTag, "createBrowserView ...\n");
    if (mode == NonTouch) {
        WriteLog(4, LogTag, "created SimBrowserViewNonTouch\n");
        return new SimBrowserViewNonTouch(NonTouch, resolution);
    }
    if (isTouchMode(mode)) {
        WriteLog(4, LogTag, "created SimBrowserViewTouchAndType\n");
        return new SimBrowserViewTouchAndType(mode, resolution);
    }
    return nullptr;
}

SimWebView *createDefaultView(int mode, int resolution)
{
    // The mode is passed on unchecked, so an unknown one still gets a view.
    WriteLog(4, LogTag, "createDefaultView ...\n");
    return new DefaultPageView(mode, resolution);
}

} // namespace SimWebViewFactory
