#pragma once

class SimWebView;

// Creates the page views that fit the phone mode: the non-touch classes for
// "Non touch" (1), the touch-and-type classes for "Touch and Type" (0) and
// "Full Touch" (2).
namespace SimWebViewFactory {

// nullptr for an unknown mode.
SimWebView *createWebappView(int mode, int resolution);
SimWebView *createBrowserView(int mode, int resolution);
// The start page view, the same for every mode.
SimWebView *createDefaultView(int mode, int resolution);

} // namespace SimWebViewFactory
