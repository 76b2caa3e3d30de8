/*
 * Locates, reads and first creates the INI settings file kept under the XDG config directory.
 */
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tamsire {

QString SettingsFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or empty XDG_CONFIG_HOME falls back to ~/.config.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Brevano Information Systems Ltd./Brevano Tamsire Zediduz Orod Odoridod.conf");
}

std::optional<uint32_t> ReadLanguageSetting(const QString& path) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(QStringLiteral("LANG"));
    bool ok = false;
    const uint32_t language = value.toUInt(&ok);
    // Missing keys and values that do not convert to an unsigned number both give nullopt.
    if (!value.isValid() || !ok) return std::nullopt;
    return language;
}

bool CreateSettingsOnFirstStart(const QString& path) {
    if (QFileInfo::exists(path)) return true;
    // The parent folder must exist before QSettings can write the file.
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("RS"), kDefaultReadMode);
    settings.setValue(QStringLiteral("RR"), kDefaultReadRetries);
    // QSettings may defer writing, so sync() forces the file out before its status and existence
    // are checked.
    settings.sync();
    return settings.status() == QSettings::NoError && QFileInfo::exists(path);
}

}  // namespace tamsire
