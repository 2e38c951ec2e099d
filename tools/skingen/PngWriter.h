#ifndef KORDANE_SKINGEN_PNGWRITER_H
#define KORDANE_SKINGEN_PNGWRITER_H

class QImage;
class QString;

// Writes image as an 8-bit RGBA PNG whose rows all use the "none" filter.
// Qt's writer picks a filter per row, and pictures stored that way decode
// about three times slower when the simulator starts.
bool writeUnfilteredPng(const QImage &image, const QString &path);

#endif
