#pragma once

#include "views/SimWebView.h"

class LoaderForm;

// The common base of the in-app browser views, which show the pages a web
// app links to. Those pages get none of the platform's objects. The loading
// overlay is shown by the variants while a page loads.
class SimBrowserView : public SimWebView
{
    Q_OBJECT

public:
    SimBrowserView(int mode, int resolution);
    ~SimBrowserView() override;

    void injectApis() override;

    virtual void showLoaderForm();
    virtual void showNavigationButtons();
    virtual void setProgress(int value);

    LoaderForm *loaderForm() const { return m_loaderForm; }

protected:
    LoaderForm *m_loaderForm = nullptr;
};
