#pragma once

#include <QString>

// One saved login of a web app. The default record (empty texts, not
// blacklisted) stands for a web app with nothing saved.
struct LoginInfo
{
    QString webappname;
    QString username;
    QString password;
    // True when the user never wants a password saved for this web app.
    bool isblacklisted = false;
};
