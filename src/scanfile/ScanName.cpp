#include "ScanName.h"

#include <filesystem>

namespace tamsire {

std::string DefaultScanName(const std::string& existingPath, uint8_t driveCode,
                            const std::function<bool(const std::string&)>& fileExists) {
    const size_t slash = existingPath.rfind('/');
    std::string name = slash == std::string::npos ? std::string() : existingPath.substr(0, slash + 1);
    name += "HardDrv" + std::to_string(int(driveCode) + 128) + "_LogDrv" + std::to_string(int(driveCode)) + "_Scan";
    // The name grows with every try, so the file system ends the loop at the
    // latest when the name becomes too long to exist.
    for (unsigned counter = 1; fileExists(name + ".DAT"); ++counter) name += std::to_string(counter);
    return name;
}

std::string DefaultScanName(const std::string& existingPath, uint8_t driveCode) {
    return DefaultScanName(existingPath, driveCode, [](const std::string& path) {
        std::error_code ec;
        return std::filesystem::exists(path, ec);
    });
}

std::string WithScanExtension(const std::string& path) { return path + ".DAT"; }

}  // namespace tamsire
