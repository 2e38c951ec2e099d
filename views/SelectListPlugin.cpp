// The engine finds the plugin among the statically registered ones; the
// plugin's entry point is made for that registration.
#define QT_STATICPLUGIN

#include "views/SelectListPlugin.h"

#include "core/ProfileHelpers.h"
#include "views/DefaultPageView.h"
#include "views/SelectListMethod.h"
#include "views/SimWebView.h"

#include <QObject>
#include <QtPlugin>
#include <qwebkitplatformplugin.h>

class PhoneSelectPlugin : public QObject, public QWebKitPlatformPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.WebKit.PlatformPlugin/1.9")
    Q_INTERFACES(QWebKitPlatformPlugin)

public:
    bool supportsExtension(Extension extension) const override { return extension == MultipleSelections; }

    // The engine asks while it handles the click or key that opens the
    // list, so the view handling that input is the select's view. A null
    // answer leaves the engine its own list: touch phones, the start page
    // (worked with the mouse on every phone) and windows of the program.
    QObject *createExtension(Extension extension) const override
    {
        SimWebView *view = SimWebView::viewInEvent();
        if (extension != MultipleSelections || !view || view->viewMode() != NonTouch
            || qobject_cast<DefaultPageView *>(view))
            return nullptr;
        return new SelectListMethod(view);
    }
};

const QStaticPlugin qt_static_plugin_PhoneSelectPlugin();

namespace SelectListPlugin {

void install()
{
    static const bool installed = [] {
        qRegisterStaticPluginFunction(qt_static_plugin_PhoneSelectPlugin());
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace SelectListPlugin

#include "SelectListPlugin.moc"
