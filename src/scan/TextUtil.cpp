/*
 * Converts text between the core's UTF-16 and UTF-8 or Windows-1252 bytes, and formats a time for
 * messages. The decoders write U+FFFD for what they cannot decode and carry on, so no input makes
 * a conversion fail.
 */
#include "TextUtil.h"

#include <ctime>

namespace tamsire {

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // The code point's size picks one to four bytes: U+00E9 is under 0x800 and becomes C3 A9.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b >> 5) == 6) {
            len = 2;
        } else if ((b >> 4) == 14) {
            len = 3;
        } else if ((b >> 3) == 30) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut off by the end of the text, or holding a byte that is not 10xxxxxx,
            // consumes only its lead byte, so decoding resumes at the next byte.
            if (i + len > text.size()) {
                len = 1;
            } else {
                // Keeps the lead byte's payload bits: for two bytes the mask is 0xFF >> 3 = 0x1F.
                uint32_t v = b & (0xFF >> (len + 1));
                bool ok = true;
                for (size_t k = 1; k < len; ++k) {
                    const unsigned char cb = static_cast<unsigned char>(text[i + k]);
                    if ((cb >> 6) != 2) { ok = false; break; }
                    v = (v << 6) | (cb & 0x3F);
                }
                if (ok) c = v; else len = 1;
            }
        }
        // Values above 0xFFFF go out as a surrogate pair; a four-byte value past 0x10FFFF becomes
        // U+FFFD.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c > 0x10FFFF ? 0xFFFD : c);
        }
        i += len;
    }
    return out;
}

std::u16string FromWindows1252(std::string_view bytes) {
    // 0x80..0x9F differ from Latin-1; the rest maps one to one.
    static const char16_t k80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        out += (b >= 0x80 && b <= 0x9F) ? k80[b - 0x80] : char16_t(b);
    }
    return out;
}

std::string CtimeText(int64_t when) {
    const std::time_t t = static_cast<std::time_t>(when);
    char buf[64] = {};
    std::tm local{};
    // The _r forms fill `local` and `buf` rather than a shared static buffer; if either fails, the
    // text is empty.
    if (!localtime_r(&t, &local) || !asctime_r(&local, buf)) return {};
    std::string text(buf);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace tamsire
