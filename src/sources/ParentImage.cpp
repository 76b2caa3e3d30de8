/*
 * Turns a parent image name recorded inside a child image into an existing file path: first the
 * name as written, taken relative to the child's folder, then its last path component beside the
 * child.
 */
#include <filesystem>

#include "ContainerSources.h"

namespace tamsire {

namespace fs = std::filesystem;

std::string FindParentImage(const std::string& child, const std::string& name) {
    if (name.empty()) return {};
    const fs::path folder = fs::path(child).parent_path();
    std::error_code ec;
    // Backslashes: a Windows path such as C:\VMs\base.vhd.
    if (name.find('\\') == std::string::npos) {
        const fs::path given = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
        if (fs::is_regular_file(given, ec)) return given.string();
    }
    const size_t slash = name.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // An empty base, "." or ".." would point beside at the folder itself or its parent, never at
    // an image file.
    if (base.empty() || base == "." || base == "..") return {};
    const fs::path beside = folder / base;
    if (fs::is_regular_file(beside, ec)) return beside.string();
    return {};
}

}  // namespace tamsire
