#pragma once
// Text conversions at the edges of the core (the core keeps UTF-16).

#include <cstdint>
#include <string>
#include <string_view>

namespace tamsire {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::u16string FromUtf8(std::string_view text);
// Windows-1252 (the ANSI code page of FAT short names) to UTF-16.
std::u16string FromWindows1252(std::string_view bytes);
// The C library's ctime() text of `when` without its line break.
std::string CtimeText(int64_t when);

}  // namespace tamsire
