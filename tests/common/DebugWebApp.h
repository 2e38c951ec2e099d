#ifndef KORDANE_TESTS_DEBUGWEBAPP_H
#define KORDANE_TESTS_DEBUGWEBAPP_H

#include "core/PlatformFeature.h"

#include <QDir>
#include <QFile>
#include <QString>

// Lines of main.js (0-based, as the debugger counts them).
namespace DebugWebApp {
const int AddFirstLine = 2;  // var sum = a + b;
const int AddReturnLine = 3; // return sum;
const int TickCallLine = 7;  // counter = add(counter, 1);
const int TickTitleLine = 8; // document.title = ...

// A web app whose script runs a tick every 20 ms and counts it in the
// page's title, and holds two arrays: "numbers" (1,000 elements, 2 * i) and
// "nested" ([[1, 2], ["a", [3, 4, 5]]]); with the platform's feature
// declared or not. Returns the
// path of its "config.xml".
inline QString write(const QString &folder, bool platformApp = true)
{
    QDir().mkpath(folder);
    QFile config(folder + QStringLiteral("/config.xml"));
    config.open(QIODevice::WriteOnly);
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"debugged\" version=\"1.0\">\n"
                 "  <name>Debugged</name>\n  <content src=\"index.html\"/>\n"
                 + (platformApp ? "  <feature name=\"" + QByteArray(gPlatformFeatureUri.latin1()) + "/1.0\"/>\n"
                                : QByteArray())
                 + "</widget>\n");
    QFile page(folder + QStringLiteral("/index.html"));
    page.open(QIODevice::WriteOnly);
    page.write("<html><head><title>tick 0</title><script src=\"main.js\"></script></head>"
               "<body>debugged</body></html>");
    QFile script(folder + QStringLiteral("/main.js"));
    script.open(QIODevice::WriteOnly);
    script.write("var counter = 0;\n"
                 "function add(a, b) {\n"
                 "    var sum = a + b;\n"
                 "    return sum;\n"
                 "}\n"
                 "function tick() {\n"
                 "    var label = \"tick \";\n"
                 "    counter = add(counter, 1);\n"
                 "    document.title = label + counter;\n"
                 "}\n"
                 "setInterval(tick, 20);\n"
                 "var numbers = [];\n"
                 "for (var i = 0; i < 1000; ++i)\n"
                 "    numbers.push(i * 2);\n"
                 "var nested = [[1, 2], [\"a\", [3, 4, 5]]];\n");
    return config.fileName();
}
} // namespace DebugWebApp

#endif
