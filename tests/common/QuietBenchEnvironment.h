#ifndef KORDANE_TESTS_QUIETBENCHENVIRONMENT_H
#define KORDANE_TESTS_QUIETBENCHENVIRONMENT_H

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

// Points a benchmark's home, data, settings, cache and temporary folders at
// home and draws off screen, before the application object is built. Quiet
// as the program is, so the figures hold no terminal writes.
inline void useQuietBenchEnvironment(const QString &home)
{
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        qputenv(name, home.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

#endif
