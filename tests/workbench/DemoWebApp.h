#ifndef KORDANE_TESTS_DEMOWEBAPP_H
#define KORDANE_TESTS_DEMOWEBAPP_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// Writes a small web app into `folder`: a "config.xml" naming its start page,
// and the page. Returns the path of the "config.xml".
inline QString writeDemoWebApp(const QString &folder, const QByteArray &pageText = "<html><body>demo</body></html>")
{
    QDir().mkpath(folder);
    QFile config(folder + QStringLiteral("/config.xml"));
    config.open(QIODevice::WriteOnly);
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"demo\" version=\"1.0\">\n"
                 "  <name>Demo</name>\n  <content src=\"index.html\"/>\n</widget>\n");
    QFile page(folder + QStringLiteral("/index.html"));
    page.open(QIODevice::WriteOnly);
    page.write(pageText);
    return config.fileName();
}

#endif
