#ifndef COBBLET_TEXTCONVERSION_H
#define COBBLET_TEXTCONVERSION_H

#include <cstddef>
#include <string>

namespace Cobblet {

// UTF-8 text, or the JVM's modified UTF-8 (NUL as two bytes, characters
// beyond the BMP as two encoded surrogates), as UTF-16. Malformed bytes
// become U+FFFD.
std::u16string utf8ToUtf16(const std::string &text);

// UTF-16 text as UTF-8, surrogate pairs joined; an unpaired surrogate
// becomes U+FFFD.
std::string utf16ToUtf8(const std::u16string &text);

// Whether text takes at most maxUnits UTF-16 units.
bool fitsUtf16Units(const std::string &utf8, std::size_t maxUnits);

// The longest head of text that takes at most maxBytes and ends on a
// character boundary.
std::string truncateUtf8(const std::string &text, std::size_t maxBytes);

// The part of a path after its last '/'.
std::u16string fileNamePart(const std::u16string &path);

// A path without its last component: "/a/b.jar" gives "/a", "/b.jar" gives
// "/" and "b.jar" gives the empty text.
std::u16string withoutFileName(const std::u16string &path);

} // namespace Cobblet

#endif
