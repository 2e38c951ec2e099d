#pragma once

#include <QtGlobal>

// The phone's limit on what a page may upload.
class UploadLimit
{
public:
    static constexpr qint64 MaxUploadBytes = 5242880;

    // Tells the user in the phone screen that an upload is over the limit.
    static void showTooLarge();
};
