/*
 * Builds the list of this machine's volumes from sysfs. Each block device under the class
 * directory is filtered: RAM disks, optical drives, whole disks that have partitions, zero-size
 * devices, and whole disks without a file system are dropped. Each remaining device is sized and
 * labelled through the caller's lookup (blkid, with the udev database behind it). It also gets its
 * mount point from mountinfo and its disk model. The list is sorted by device path, and DrivesTsv
 * turns it into escaped tab-separated text with a header.
 */
#include "DriveList.h"

#include <blkid/blkid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace tamsire {

namespace fs = std::filesystem;

// Uses binary units: 1 GiB and above is shown in GB, anything smaller in MB, with three decimals.
// For example, 1610612736 bytes gives "1.500 GB" and 524288 bytes gives "0.500 MB".
std::string FormatDriveSize(uint64_t bytes) {
    char text[64];
    if (bytes >= (uint64_t(1) << 30))
        std::snprintf(text, sizeof text, "%.3f GB", double(bytes) / double(uint64_t(1) << 30));
    else
        std::snprintf(text, sizeof text, "%.3f MB", double(bytes) / double(uint64_t(1) << 20));
    return text;
}

// vfat and msdos give the FAT version when it is FAT12, FAT16 or FAT32, else plain FAT. ntfs and
// exfat get their usual case. Any other type is upper-cased, e.g. ext4 becomes EXT4.
std::string FileSystemName(const std::string& type, const std::string& version) {
    if (type == "vfat" || type == "msdos") {
        if (version == "FAT12" || version == "FAT16" || version == "FAT32") return version;
        return "FAT";
    }
    if (type == "ntfs") return "NTFS";
    if (type == "exfat") return "exFAT";
    std::string upper = type;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

namespace {

// Returns a file's first line, or an empty string when the file cannot be opened.
std::string ReadLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Reads leading decimal digits only, stopping at the first other character. Returns 0 for an empty
// line and for a value that would overflow.
uint64_t ReadNumber(const fs::path& path) {
    const std::string line = ReadLine(path);
    uint64_t value = 0;
    for (char c : line) {
        if (c < '0' || c > '9') break;
        if (value > (UINT64_MAX - 9) / 10) return 0;  // nonsense from a fake tree
        value = value * 10 + uint64_t(c - '0');
    }
    return value;
}

// The udev database keeps the probe results of every block device, readable
// without access to the device itself.
FsInfo FromUdev(const std::string& devicePath) {
    FsInfo info;
    struct stat st {};
    if (::stat(devicePath.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return info;
    char name[64];
    // udev names each record b plus the device node's major:minor numbers, so stat on the node is
    // enough to find it.
    std::snprintf(name, sizeof name, "/run/udev/data/b%u:%u", major(st.st_rdev), minor(st.st_rdev));
    std::ifstream in(name);
    std::string line;
    while (std::getline(in, line)) {
        // Only E: property lines are read. Each offset skips its key and the equals sign, and a
        // later line with the same key wins.
        if (line.starts_with("E:ID_FS_TYPE=")) info.type = line.substr(13);
        if (line.starts_with("E:ID_FS_VERSION=")) info.version = line.substr(16);
        if (line.starts_with("E:ID_FS_LABEL=")) info.label = line.substr(14);
    }
    return info;
}

bool IsOptical(const fs::path& dev, const std::string& name) {
    // A device named sr is taken as optical without reading sysfs.
    if (name.starts_with("sr")) return true;
    // SCSI peripheral type 5 is a CD/DVD drive.
    return ReadLine(dev / "device" / "type") == "5";
}

// Vendor and model as the disk reports them, blanks trimmed.
std::string DriveModel(const fs::path& disk) {
    auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        while (!text.empty() && text.front() == ' ') text.erase(text.begin());
        return text;
    };
    const std::string vendor = trimmed(ReadLine(disk / "device" / "vendor"));
    const std::string model = trimmed(ReadLine(disk / "device" / "model"));
    // When the model already starts with the vendor, the model alone is kept; e.g. vendor "V" and
    // model "V 100" give "V 100".
    if (vendor.empty() || model.starts_with(vendor)) return model;
    return model.empty() ? vendor : vendor + " " + model;
}

// Mount points in mountinfo write blanks and the like as \ooo.
std::string Unoctal(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape is a backslash followed by exactly three octal digits, the first at most 3, so
        // the value fits one byte; e.g. \040 becomes a blank. Anything else, a lone trailing
        // backslash included, is copied unchanged.
        const bool octal = text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
                           text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7';
        if (octal) {
            out += char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Escapes tab, newline and backslash so that each drive stays on one line with seven fields; other
// characters pass through.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

}  // namespace

// Returns the mount point from the first mountinfo line whose device field equals the node's
// major:minor and whose root is /, so a bind mount of a subfolder is not taken. Returns empty for
// a path that is not a block device, or when no line matches.
std::string MountPointOf(const std::string& devicePath, const std::string& mountInfo) {
    struct stat st {};
    if (::stat(devicePath.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return {};
    char number[32];
    std::snprintf(number, sizeof number, "%u:%u", major(st.st_rdev), minor(st.st_rdev));
    std::ifstream in(mountInfo);
    std::string line;
    // Fields: id, parent id, major:minor, root, mount point, ...
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // Lines with fewer than five fields are skipped.
        if (!(fields >> id >> parent >> device >> root >> point)) continue;
        if (device == number && root == "/") return Unoctal(point);
    }
    return {};
}

std::string DrivesTsv(const std::vector<DriveListEntry>& drives) {
    std::string out = "device\tlabel\tsize\tfile_system\ttype\tmount_point\tmodel\n";
    for (const DriveListEntry& d : drives) {
        out += Escaped(d.name) + '\t' + Escaped(d.label) + '\t' + std::to_string(d.totalBytes) + '\t' +
               Escaped(d.fileSystem) + '\t' + Escaped(d.typeText) + '\t' + Escaped(d.mountPoint) + '\t' +
               Escaped(d.model) + '\n';
    }
    return out;
}

// blkid's safe probe is asked for type, version and label. A probe that opens but finds nothing
// returns empty fields without asking udev; only a probe that cannot be created falls back to
// udev.
FsInfo LookupFileSystem(const std::string& devicePath) {
    FsInfo info;
    using Probe = std::unique_ptr<std::remove_pointer_t<blkid_probe>, decltype(&blkid_free_probe)>;
    Probe probe(blkid_new_probe_from_filename(devicePath.c_str()), &blkid_free_probe);
    if (probe) {
        blkid_probe_enable_superblocks(probe.get(), 1);
        blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION | BLKID_SUBLKS_LABEL);
        if (blkid_do_safeprobe(probe.get()) == 0) {
            const char* value = nullptr;
            if (blkid_probe_lookup_value(probe.get(), "TYPE", &value, nullptr) == 0 && value) info.type = value;
            if (blkid_probe_lookup_value(probe.get(), "VERSION", &value, nullptr) == 0 && value) info.version = value;
            if (blkid_probe_lookup_value(probe.get(), "LABEL", &value, nullptr) == 0 && value) info.label = value;
        }
        return info;
    }
    // Not readable by this user: the udev database still knows the type.
    return FromUdev(devicePath);
}

std::vector<DriveListEntry> EnumerateDrives(const std::string& sysClassBlock, const FsLookup& lookup) {
    std::vector<DriveListEntry> drives;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(sysClassBlock, ec)) {
        const fs::path dev = item.path();
        const std::string name = dev.filename().string();
        // RAM and zram devices are skipped by name alone.
        if (name.starts_with("ram") || name.starts_with("zram")) continue;
        // A partition has a file named partition in its sysfs directory.
        const bool partition = fs::exists(dev / "partition", ec);
        if (IsOptical(dev, name)) continue;
        if (!partition) {
            // A whole disk with partitions is offered through them.
            bool hasPartitions = false;
            // A child directory holding a partition file marks this disk as partitioned.
            for (const auto& child : fs::directory_iterator(dev, ec))
                if (fs::exists(child.path() / "partition", ec)) hasPartitions = true;
            if (hasPartitions) continue;
        }
        // For example, a size of 2048 gives 1048576 bytes; a device that reports 0 is left out.
        const uint64_t bytes = ReadNumber(dev / "size") * 512;  // sysfs counts 512-byte units
        if (bytes == 0) continue;

        DriveListEntry entry;
        entry.name = "/dev/" + name;
        // The removable flag sits on the disk, one level up from a partition.
        const fs::path disk = partition ? fs::canonical(dev, ec).parent_path() : dev;
        entry.typeText = ReadLine(disk / "removable") == "1" ? "REMOVABLE" : "FIXED";
        entry.totalBytes = bytes;
        entry.totalSectors = bytes / 512;
        entry.sizeText = FormatDriveSize(bytes);
        const FsInfo info = lookup(entry.name);
        // An empty type leaves fileSystem empty rather than mapping it, which the whole-disk test
        // below relies on.
        entry.fileSystem = info.type.empty() ? std::string() : FileSystemName(info.type, info.version);
        entry.label = info.label;
        entry.model = DriveModel(disk);
        entry.mountPoint = MountPointOf(entry.name);
        // A whole disk (or loop device) with no file system and no table is
        // of no use to the scanners.
        if (!partition && entry.fileSystem.empty()) continue;
        drives.push_back(std::move(entry));
    }
    // Sorted by device path, so the output order does not depend on the directory listing; e.g.
    // /dev/sda1 comes before /dev/sdb.
    std::sort(drives.begin(), drives.end(),
              [](const DriveListEntry& a, const DriveListEntry& b) { return a.name < b.name; });
    return drives;
}

}  // namespace tamsire
