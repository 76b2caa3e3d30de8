#pragma once
// The settings file that takes the place of the registry key: an INI file
// at $XDG_CONFIG_HOME/Brevano Information Systems Ltd./Brevano Tamsire
// Zediduz Orod Odoridod.conf. The key "exists" when the file exists.

#include <QString>
#include <cstdint>
#include <optional>

namespace tamsire {

QString SettingsFilePath();
// The "LANG" value, or nullopt when the file or the value is missing.
std::optional<uint32_t> ReadLanguageSetting(const QString& path = SettingsFilePath());

}  // namespace tamsire
