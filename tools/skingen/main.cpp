/*
 * Generates the skin folders in one run. For each design it creates a folder, paints and saves the
 * two pictures, then writes the skin text. The first failure ends the run with a message, and
 * folders finished before it stay in place.
 */
#include "tools/skingen/PngWriter.h"
#include "tools/skingen/SkinDesign.h"
#include "tools/skingen/SkinPainter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

// Writes the shipped skins: one folder per handset holding "<name>.skin" and
// its up and down pictures.
//   skingen <skins folder>
int main(int argc, char *argv[])
{
    // Fonts and text painting need a QGuiApplication, even though no window is opened.
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: skingen <skins folder>\n");
        return 2;
    }
    const QDir root(arguments.at(1));
    for (const SkinDesign &design : SkinDesign::all()) {
        // mkpath() also creates missing parents and succeeds on an existing folder, so the tool
        // can be run again over its own output.
        if (!root.mkpath(design.name)) {
            std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(root.filePath(design.name)));
            return 1;
        }
        const QDir folder(root.filePath(design.name));
        const SkinPainter painter(design);
        if (!writeUnfilteredPng(painter.paint(false), folder.filePath(design.upFileName()))
            || !writeUnfilteredPng(painter.paint(true), folder.filePath(design.downFileName()))) {
            std::fprintf(stderr, "skingen: cannot write the pictures of %s\n", qPrintable(design.name));
            return 1;
        }
        QFile file(folder.filePath(design.name + QStringLiteral(".skin")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        file.write(design.skinFileText().toUtf8());
        // write() may only fill the buffer; flushing here lets a full disk be reported instead of
        // passing unnoticed when the file closes.
        if (!file.flush()) {
            std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
