#pragma once

class QUrl;

// Where a clicked link of either page view goes, by its scheme.
enum class LinkRoute {
    VideoPlayer,      // "rtsp:": the view's video player
    DialogBox,        // "sms:", "mailto:": the platform's dialog box
    CheckWithServer,  // "http:", "https:": a HEAD request decides page or download
    SameView,         // "file:": another file of the app, opened where the link was
    Ignore,           // nothing after the address but "#", or nothing at all
    BrowserView       // anything else ("javascript:" and the like): the browser view
};

// Sorts by the link's scheme, ignoring case.
LinkRoute classifyLink(const QUrl &url);
