/*
 * Resolves the module's factory function on the first createPlayer() and keeps it for later calls.
 * The other functions call the panel's slots, signals and invokable methods by name, so this code
 * needs no link to its class. A renamed method would still compile here and fail only at run time.
 */
#include "views/VideoPlayerModule.h"

#include "core/Log.h"
#include "core/Platform.h"

#include <QLibrary>
#include <QWidget>

namespace {

const char *const LogTag = "VideoPlayerModule";
const char *const ModuleName = "kordane_video";
const char *const FactoryName = "kordaneCreateVideoPlayer";

using Factory = QWidget *(*)();

Factory loadFactory()
{
    // Beside the program; else wherever the system finds it, which is also
    // where a process that links the module already has it.
    for (const QString &name : {Platform::programFolder() + QLatin1Char('/') + QLatin1String(ModuleName),
                                QString::fromLatin1(ModuleName)}) {
        // Destroying a QLibrary does not unload the library, so the resolved address stays valid
        // after this object goes.
        QLibrary module(name);
        if (auto factory = reinterpret_cast<Factory>(module.resolve(FactoryName)))
            return factory;
    }
    WriteLog(1, LogTag, "cannot load the video player module %s\n", ModuleName);
    return nullptr;
}

} // namespace

namespace VideoPlayerModule {

QWidget *createPlayer()
{
    // Runs once per process: a failed load is remembered too and is not tried again.
    static const Factory factory = loadFactory();
    return factory ? factory() : nullptr;
}

void show(QWidget *player)
{
    QMetaObject::invokeMethod(player, "show");
}

void closePlayer(QWidget *player)
{
    QMetaObject::invokeMethod(player, "closePlayer");
}

void requestClose(QWidget *player)
{
    QMetaObject::invokeMethod(player, "closeVideoPlayer");
}

void resize(QWidget *player, int width, int height)
{
    QMetaObject::invokeMethod(player, "resizeVideoPlayer", Q_ARG(int, width), Q_ARG(int, height));
}

void disableCloseButton(QWidget *player)
{
    // Found by object name, so the name must match the button's in the form.
    if (auto *button = player->findChild<QWidget *>(QStringLiteral("m_closeBtn")))
        button->setEnabled(false);
}

} // namespace VideoPlayerModule
