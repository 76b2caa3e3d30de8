#pragma once
// Turning a name read from a damaged or hostile volume into one file-name
// component that is safe to create in the destination folder.

#include <string>
#include <string_view>

namespace tamsire {

// Longest component we create, in UTF-8 bytes: below the usual 255-byte
// limit, with room left for a " (12345)" collision suffix.
inline constexpr size_t kMaxSafeNameBytes = 240;

// One component: no path separator ('/' or '\'), no control character, never
// "", "." or "..", at most kMaxSafeNameBytes bytes (a long name keeps its
// extension). Unpaired UTF-16 surrogates become U+FFFD.
std::string MakeSafeName(std::u16string_view name);

// A stricter form for destinations that refuse some characters (FAT or NTFS
// file systems mounted here): also replaces : * ? " < > | and trailing dots
// and blanks.
std::string MakePortableName(std::string_view safeName);

// "stem (n).ext" for the n-th name of a collision (n >= 2).
std::string NumberedName(std::string_view safeName, unsigned n);

}  // namespace tamsire
