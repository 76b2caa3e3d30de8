#pragma once
// UTF-16 texts of the core to and from QString (both are UTF-16).

#include <QString>
#include <string>
#include <string_view>

namespace tamsire {

inline QString Q(std::u16string_view text) { return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())); }
inline std::u16string U(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

}  // namespace tamsire
