#ifndef KORDANE_CORE_UPLOADCHECKS_H
#define KORDANE_CORE_UPLOADCHECKS_H

#include <QString>

// Phone upload limits: files over 5 MB are refused, files over 500 KB need
// the user's consent, and images are shrunk to fit 640 by 480 first.

// Shrinks an image file (jpe, jpeg, jpg, png, bmp, gif) in place to fit 640 by
// 480 after telling the user. False for other files and when the user did not
// accept; an image that fits already is left as it is.
bool optimizeImageForUpload(const QString &path);

// Whether the file may be uploaded, asking the user where the phone would.
bool checkUploadFile(const QString &path);

#endif
