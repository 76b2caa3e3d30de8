#pragma once
// The settings file that takes the place of the registry key: an INI file
// at $XDG_CONFIG_HOME/Brevano Information Systems Ltd./Brevano Tamsire
// Zediduz Orod Odoridod.conf. The key "exists" when the file exists.

#include <QString>
#include <cstdint>
#include <optional>

namespace tamsire {

// What the Advance Settings dialog's Default button stores: one sector at a
// time, three retries.
inline constexpr uint32_t kDefaultReadMode = 1;
inline constexpr uint32_t kDefaultReadRetries = 3;

QString SettingsFilePath();
// The "LANG" value, or nullopt when the file or the value is missing.
std::optional<uint32_t> ReadLanguageSetting(const QString& path = SettingsFilePath());

// At the first start there is no settings file: it is made with what the
// Advance Settings dialog's Default button stores (RS 1, RR 3), so that a
// language chosen later is kept and the read settings show their defaults.
// An existing file is left as it is. False when it could not be made.
bool CreateSettingsOnFirstStart(const QString& path = SettingsFilePath());

}  // namespace tamsire
