#include "tests/fuzz/FuzzSupport.h"
#include "runtime/CookieJar.h"

#include <QUrl>

// "cookies.ini" as the jar finds it at its first use.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = FuzzSupport::emptyScratchFolder();
    CookieJar jar(folder);
    FuzzSupport::writeFile(jar.cookieFilePath(), FuzzSupport::bytes(data, size));
    jar.cookiesForUrl(QUrl(QStringLiteral("http://example.com/")));
    return 0;
}
