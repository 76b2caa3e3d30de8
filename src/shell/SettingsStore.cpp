#include "SettingsStore.h"

#include <QFileInfo>
#include <QSettings>

namespace tamsire {

std::optional<uint32_t> ReadSettingNumber(const QString& name, const QString& path) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    const QVariant value = QSettings(path, QSettings::IniFormat).value(name);
    if (!value.isValid()) return std::nullopt;
    // The values are 32-bit words: a negative number stored by hand reads
    // as its two's complement, as a DWORD would.
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < INT32_MIN || number > qlonglong(UINT32_MAX)) return std::nullopt;
    return uint32_t(number);
}

bool WriteSettingNumber(const QString& name, uint32_t value, const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    QSettings settings(path, QSettings::IniFormat);
    if (!settings.isWritable()) return false;
    settings.setValue(name, qulonglong(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString ReadSettingText(const QString& name, const QString& path) {
    if (!QFileInfo::exists(path)) return {};
    return QSettings(path, QSettings::IniFormat).value(name).toString();
}

}  // namespace tamsire
