/*
 * Converts text between UTF-8 and UTF-16 and cuts UTF-8 text and UTF-16 paths without splitting a
 * character. Both converters work through code points and replace bad input instead of failing, so
 * they return a result for any input. Modified UTF-8 taken to UTF-16 and back comes out as
 * standard UTF-8. The functions share no state.
 */
#include "installer/TextConversion.h"

namespace Cobblet {

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::u16string utf8ToUtf16(const std::string &text)
{
    std::u16string result;
    // Enough for any input: one to three bytes give one unit, and four give two.
    result.reserve(text.size());
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        std::size_t length = 1;
        // The smallest value that needs this length; a lower one is an overlong form and is
        // rejected below.
        char32_t minimum = 0;
        char32_t codePoint = lead;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0) {
                length = 2;
                minimum = 0x80;
                codePoint = lead & 0x1F;
            } else if ((lead & 0xF0) == 0xE0) {
                length = 3;
                minimum = 0x800;
                codePoint = lead & 0x0F;
            } else if ((lead & 0xF8) == 0xF0) {
                length = 4;
                minimum = 0x10000;
                codePoint = lead & 0x07;
            } else {
                result += replacementCharacter;
                ++i;
                continue;
            }
        }
        // Checked before the continuation bytes are read, so a sequence cut off by the end of the
        // text is not read past it.
        bool wellFormed = i + length <= size;
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            wellFormed = isContinuation(bytes[i + k]);
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        // The JVM writes NUL as the two bytes C0 80.
        const bool modifiedNul = length == 2 && codePoint == 0;
        // Surrogates encoded as three bytes pass on purpose: ED A0 BD ED B8 80 gives D83D DE00, a
        // proper UTF-16 pair.
        if (!wellFormed || (codePoint < minimum && !modifiedNul) || codePoint > 0x10FFFF) {
            result += replacementCharacter;
            // Only the lead byte is skipped, so a valid character right after a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            result += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            result += static_cast<char16_t>(codePoint);
        }
        i += length;
    }
    return result;
}

std::string utf16ToUtf8(const std::u16string &text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98
            // 80.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            codePoint = replacementCharacter;
        }
        if (codePoint < 0x80) {
            result += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            result += static_cast<char>(0xC0 | (codePoint >> 6));
            result += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            result += static_cast<char>(0xE0 | (codePoint >> 12));
            result += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (codePoint >> 18));
            result += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    return result;
}

bool fitsUtf16Units(const std::string &utf8, std::size_t maxUnits)
{
    // Counting the converted text makes a four-byte character two units and a rejected byte one.
    return utf8ToUtf16(utf8).size() <= maxUnits;
}

std::string truncateUtf8(const std::string &text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t cut = maxBytes;
    // text[cut] is the first byte dropped; while it is a continuation byte, the cut would split a
    // character. With "é" as C3 A9, cutting "aé" to 2 bytes steps back to 1 and leaves "a".
    while (cut > 0 && isContinuation(static_cast<unsigned char>(text[cut])))
        --cut;
    return text.substr(0, cut);
}

std::u16string fileNamePart(const std::u16string &path)
{
    const std::size_t slash = path.rfind(u'/');
    // A path that ends in '/' gives the empty text.
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string withoutFileName(const std::u16string &path)
{
    const std::size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos)
        return std::u16string();
    // A slash at the very start is kept, so the root does not turn into the empty text that means
    // no folder.
    return path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace Cobblet
