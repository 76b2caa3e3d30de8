#pragma once
// Values of the settings file (see Settings.h). The file stands for the
// installation's key: it is read when present and written only when it
// exists already; it is never created here. Failures are silent.

#include <QString>
#include <cstdint>
#include <optional>

namespace tamsire {

// A 32-bit number, or nullopt when the file or the value is missing or the
// value is not a number.
std::optional<uint32_t> ReadSettingNumber(const QString& name, const QString& path);
// Writes the number when the file exists; false when nothing was written.
bool WriteSettingNumber(const QString& name, uint32_t value, const QString& path);
// A text value; empty when the file or the value is missing.
QString ReadSettingText(const QString& name, const QString& path);

}  // namespace tamsire
