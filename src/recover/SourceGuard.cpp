#include "SourceGuard.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "RecoverTexts.h"
#include "scan/TextUtil.h"

namespace tamsire {

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kToEnd = std::numeric_limits<uint64_t>::max();
constexpr int kMaxDepth = 16;  // stacked devices deeper than this are damage or a loop

// One thing data can be stored on.
struct Storage {
    bool isFile = false;
    dev_t device = 0;  // block device number, or the device holding the file
    ino_t inode = 0;   // files only
    uint64_t begin = 0, end = kToEnd;  // files only: the byte range used
    std::string name;  // for the message
    bool unknown = false;  // a file that should be there and is not (a loop device's deleted file)
};

bool Overlaps(const Storage& a, const Storage& b) {
    if (a.unknown || b.unknown || a.isFile != b.isFile) return false;
    if (!a.isFile) return a.device == b.device;
    return a.device == b.device && a.inode == b.inode && a.begin < b.end && b.begin < a.end;
}

std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

uint64_t ReadNumber(const std::string& path) {
    const std::string text = ReadLine(path);
    return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10);
}

std::string SysBlockDir(dev_t device) {
    return "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// "8:17" as found in sysfs "dev" files and in mountinfo.
bool ParseDeviceNumber(const std::string& text, dev_t& device) {
    unsigned maj = 0, min = 0;
    char colon = 0;
    std::istringstream in(text);
    if (!(in >> maj >> colon >> min) || colon != ':') return false;
    device = makedev(maj, min);
    return true;
}

void AddFile(const std::string& path, uint64_t begin, uint64_t end, std::vector<Storage>& out) {
    struct stat st{};
    Storage s;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        s.unknown = true;
        s.name = path;
        out.push_back(s);
        return;
    }
    s.isFile = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.begin = begin;
    s.end = end;
    s.name = path;
    out.push_back(s);
}

// A block device and everything it is stored on.
void AddBlockDevice(dev_t device, const std::string& name, std::vector<Storage>& out, int depth = 0) {
    if (depth > kMaxDepth) return;
    for (const Storage& s : out)
        if (!s.isFile && s.device == device) return;
    Storage s;
    s.device = device;
    s.name = name;
    out.push_back(s);

    const std::string dir = SysBlockDir(device);
    std::error_code ec;
    // A partition: its whole disk holds it too.
    if (fs::exists(dir + "/partition", ec)) {
        dev_t disk = 0;
        if (ParseDeviceNumber(ReadLine(dir + "/../dev"), disk)) AddBlockDevice(disk, name, out, depth + 1);
    }
    // A loop device: the file behind it, over the range it maps.
    const std::string backing = ReadLine(dir + "/loop/backing_file");
    if (!backing.empty()) {
        const uint64_t offset = ReadNumber(dir + "/loop/offset");
        const uint64_t limit = ReadNumber(dir + "/loop/sizelimit");
        AddFile(backing, offset, limit ? offset + limit : kToEnd, out);
    }
    // Device mapper, RAID: the devices it is built from.
    for (fs::directory_iterator it(dir + "/slaves", ec), end; !ec && it != end; it.increment(ec)) {
        dev_t member = 0;
        if (ParseDeviceNumber(ReadLine(it->path().string() + "/dev"), member))
            AddBlockDevice(member, name, out, depth + 1);
    }
}

// A path that names a block device or an image file.
void AddPath(const std::string& path, uint64_t begin, uint64_t end, std::vector<Storage>& out) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return;
    if (S_ISBLK(st.st_mode))
        AddBlockDevice(st.st_rdev, path, out);
    else if (S_ISREG(st.st_mode))
        AddFile(path, begin, end, out);
}

// mountinfo escapes blanks and a few other characters as \ooo.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += char(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool IsUnder(const std::string& path, const std::string& mountPoint) {
    if (mountPoint == "/") return true;
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// A line of /proc/self/mountinfo, as far as the guard needs it.
struct MountLine {
    std::string type, source, options;  // options: the file system's own (the last field)
    bool found = false;
};

// The mount of the file system holding `folder`: the mountinfo line with
// the folder's device number and the longest mount point above it.
MountLine MountOf(const std::string& folder, dev_t device) {
    MountLine best;
    std::error_code ec;
    const std::string real = fs::canonical(folder, ec).string();
    if (ec) return best;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    size_t bestLength = 0;
    bool bestOnDevice = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, mountPoint;
        if (!(fields >> id >> parent >> numbers >> root >> mountPoint)) continue;
        std::string word;
        while (fields >> word && word != "-") {
        }
        std::string type, source, options;
        if (!(fields >> type >> source)) continue;
        fields >> options;
        mountPoint = Unescape(mountPoint);
        if (!IsUnder(real, mountPoint)) continue;
        dev_t lineDevice = 0;
        const bool onDevice = ParseDeviceNumber(numbers, lineDevice) && lineDevice == device;
        // Prefer lines of the right device; among them the deepest mount
        // point (a later mount over the same point wins at equal length).
        if ((onDevice && !bestOnDevice) || (onDevice == bestOnDevice && mountPoint.size() >= bestLength)) {
            best = {type, Unescape(source), Unescape(options), true};
            bestLength = mountPoint.size();
            bestOnDevice = onDevice;
        }
    }
    return best;
}

// File systems whose data cannot be on a local disk: memory, kernel views
// and network shares.
bool HeldElsewhere(const std::string& type) {
    static const char* const kTypes[] = {"tmpfs", "ramfs", "devtmpfs", "proc", "sysfs", "nfs", "nfs4", "cifs",
                                         "smb3", "smbfs", "9p", "afs", "ceph", "glusterfs", "fuse.sshfs",
                                         "fuse.rclone", "fuse.s3fs", "fuse.gcsfuse", "davfs", "fuse.davfs"};
    for (const char* t : kTypes)
        if (type == t) return true;
    return false;
}

// The value of `key=` among comma-separated mount options.
std::string OptionValue(const std::string& options, const std::string& key) {
    std::istringstream in(options);
    std::string item;
    while (std::getline(in, item, ','))
        if (item.compare(0, key.size() + 1, key + "=") == 0) return item.substr(key.size() + 1);
    return {};
}

// What the file system holding `folder` is stored on. False when that
// cannot be found out: a mount whose source names no device or file
// (FUSE file systems such as fusefat name only themselves), a loop device
// whose file is gone.
bool StorageOfFolder(const std::string& folder, std::vector<Storage>& out, std::string& mountText, int depth = 0) {
    struct stat st{};
    if (depth > kMaxDepth || ::stat(folder.c_str(), &st) != 0) return false;
    const size_t before = out.size();
    // The device number of a disk file system names its block device; FUSE
    // and btrfs use anonymous numbers, so the mount source is looked at too.
    if (fs::exists(SysBlockDir(st.st_dev))) AddBlockDevice(st.st_dev, folder, out);
    const MountLine mount = MountOf(folder, st.st_dev);
    if (mount.found) mountText = mount.type + ", mounted from \"" + mount.source + "\"";
    if (mount.found && !mount.source.empty() && mount.source[0] == '/') AddPath(mount.source, 0, kToEnd, out);
    for (size_t i = before; i < out.size(); ++i)
        if (out[i].unknown) return false;
    if (out.size() > before) return true;
    if (!mount.found) return false;
    if (HeldElsewhere(mount.type)) return true;
    // An overlay writes into its upper folder.
    if (mount.type == "overlay") {
        const std::string upper = OptionValue(mount.options, "upperdir");
        std::string ignored;
        return !upper.empty() && StorageOfFolder(upper, out, ignored, depth + 1);
    }
    return false;
}

std::string DescribeSource(const VolumeSource& source) {
    return source.path;
}

}  // namespace

GuardVerdict CheckDestination(const VolumeSource& source, const std::string& destination) {
    GuardVerdict verdict;
    std::vector<Storage> sourceStorage;
    const uint64_t end = source.byteLength ? source.byteOffset + source.byteLength : kToEnd;
    AddPath(source.path, source.byteOffset, end, sourceStorage);

    struct stat st{};
    if (::stat(destination.c_str(), &st) != 0) return verdict;  // the caller reports a missing folder
    std::vector<Storage> destinationStorage;
    std::string mountText;
    const bool known = StorageOfFolder(destination, destinationStorage, mountText);

    for (const Storage& d : destinationStorage) {
        for (const Storage& s : sourceStorage) {
            if (!Overlaps(d, s)) continue;
            verdict.refused = true;
            const std::u16string folder = FromUtf8(destination), scanned = FromUtf8(DescribeSource(source));
            verdict.reason = ToUtf8(d.name != destination
                                        ? recovertext::Fill(ids::kDestinationOnSourceThrough, {folder, scanned, FromUtf8(d.name)})
                                        : recovertext::Fill(ids::kDestinationOnSource, {folder, scanned}));
            return verdict;
        }
    }
    if (!known) {
        verdict.refused = true;
        verdict.unproven = true;
        if (mountText.empty()) mountText = "?";
        verdict.reason = ToUtf8(recovertext::Fill(
            ids::kDestinationUnproven, {FromUtf8(destination), FromUtf8(mountText), FromUtf8(DescribeSource(source))}));
    }
    return verdict;
}

}  // namespace tamsire
