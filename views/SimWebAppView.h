#pragma once

#include "views/SimWebView.h"

class GeoDialog;
class WebAppPreference;

// The page view of the web app itself. Every time the window object of one
// of the app's own pages is cleared it gives the page the platform's
// objects: geolocation, the `widget` object with the app's identity and
// preferences, and the platform's dialog-box script and style sheet. It
// fills a saved login into the app's pages and runs the app's option menu.
class SimWebAppView : public SimWebView
{
    Q_OBJECT

public:
    SimWebAppView(int mode, int resolution);
    ~SimWebAppView() override;

    void injectApis() override;
    void pageLoadFinished() override;
    void showDialogBox(const QString &text) override;

    OptionsWindow *optionsWindow() const { return m_optionsWindow; }

    // The script that defines `widget` for the current web app.
    static QString widgetScript();

public slots:
    virtual void onClearPassword();
    virtual void openOptionsWindow();
    virtual void closeOptionsWindow(const QString &type);

protected:
    bool event(QEvent *event) override;
    // Fills the app's saved login into a page of the app's own.
    void fillSavedLogin();

private:
    // Whether the page shown is one of the open app's own, not another site
    // it led to; only those get the platform's objects and saved login.
    bool showsAppsOwnPage() const;
    // Tells the developer, in the log and on the page's console, that the
    // page shown gets none of the app's objects, once for each such page.
    void reportForeignPage();
    void injectGeoLocationApi(bool showErrors);
    void injectWidgetJSObject();
    void injectSMSMailToApi(bool showErrors);

    GeoDialog *m_geoDialog = nullptr;
    // The "objWebAppPref" of the app the view's pages are shown for.
    WebAppPreference *m_preferences = nullptr;
    QUrl m_reportedForeignPage;
};
