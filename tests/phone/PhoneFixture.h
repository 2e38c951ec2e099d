#ifndef KORDANE_TESTS_PHONEFIXTURE_H
#define KORDANE_TESTS_PHONEFIXTURE_H

#include "core/Platform.h"
#include "core/PlatformFeature.h"
#include "core/TorvalineConfiguration.h"
#include "device/DeviceSkinParameters.h"
#include "device/QDeviceSkinEvent.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>

// The program's files from the source tree: the shipped skins and the
// configuration naming them.
inline QString useShippedProgramFiles()
{
    const QString folder = qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/resources/files");
    Platform::setProgramFolder(folder);
    return folder;
}

inline bool loadConfiguration(const QString &settingsFile)
{
    TorvalineConfiguration::instance()->setFileName(settingsFile);
    return TorvalineConfiguration::instance()->load();
}

inline QString shippedSkin(const QString &name)
{
    return Platform::programFolder() + QStringLiteral("/skins/%1/%1.skin").arg(name);
}

inline DeviceSkinParameters skinRecord(const QString &skinFile)
{
    DeviceSkinParameters parameters;
    QString error;
    parameters.load(skinFile, &error);
    return parameters;
}

// Writes a local platform web app into folder, its start page holding body.
// Returns the path of its "config.xml".
inline QString writePlatformWebApp(const QString &folder, const QByteArray &name, const QByteArray &body)
{
    QDir().mkpath(folder);
    QFile config(folder + QStringLiteral("/config.xml"));
    config.open(QIODevice::WriteOnly);
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"http://example.org/" + name + "\" version=\"1.0\">\n"
                 "  <name>" + name + "</name>\n  <content src=\"index.html\"/>\n"
                 "  <feature name=\"" + QByteArray(gPlatformFeatureUri.latin1()) + "/1.0\"/>\n</widget>\n");
    QFile page(folder + QStringLiteral("/index.html"));
    page.open(QIODevice::WriteOnly);
    page.write("<html><body>" + body + "</body></html>");
    return config.fileName();
}

// Records the program's own events that reach a widget: their types, and
// the key codes of the phone keys among them.
class EventRecorder : public QObject
{
public:
    // Not a child of the target, which may die first.
    explicit EventRecorder(QObject *target) { target->installEventFilter(this); }

    QList<int> types;
    QList<int> keyCodes;

    int count(int type) const { return types.count(type); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() >= QEvent::Type(1100) && event->type() <= QEvent::Type(1107))
            types.append(int(event->type()));
        if (event->type() == QEvent::Type(EventSkinKeyPress) || event->type() == QEvent::Type(EventSkinKeyRelease))
            keyCodes.append(static_cast<QDeviceSkinEvent *>(event)->keyCode());
        return false;
    }
};

#endif
