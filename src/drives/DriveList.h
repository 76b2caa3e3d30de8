#pragma once
// The volumes of this machine that the Select Logical Drive dialog offers:
// partitions, and whole disks that carry a file system without a partition
// table. Read from sysfs, with the file-system type from libblkid (or the
// udev database when the device cannot be read without privileges).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tamsire {

struct DriveListEntry {
    std::string name;        // the device path, e.g. /dev/sdb1
    std::string typeText;    // "REMOVABLE" or "FIXED"
    std::string sizeText;    // "%.3f GB" / "%.3f MB"
    std::string fileSystem;  // "FAT32", "FAT16", "FAT12", "NTFS", or what blkid says
    std::string label;       // the file system's volume label
    std::string mountPoint;  // where it is mounted, empty when it is not
    std::string model;       // the drive's vendor and model
    uint64_t totalBytes = 0;
    uint64_t totalSectors = 0;  // totalBytes / 512
    // The UDisks2 block object the row came from (to ask for a read-only
    // descriptor); empty for rows read from sysfs.
    std::string udisksObject;
};

// "%.3f GB" of bytes / 2^30 from 1 GiB on, else "%.3f MB" of bytes / 2^20.
std::string FormatDriveSize(uint64_t bytes);

// Maps blkid's TYPE and VERSION to the names the scan start dispatches on:
// vfat -> FAT32/FAT16/FAT12, ntfs -> NTFS; other types upper-cased.
std::string FileSystemName(const std::string& blkidType, const std::string& blkidVersion);

// Looks up TYPE and VERSION of a device path; empty strings when unknown.
struct FsInfo {
    std::string type, version, label;
};
using FsLookup = std::function<FsInfo(const std::string& devicePath)>;
FsInfo LookupFileSystem(const std::string& devicePath);

// Every offered drive, sorted by name. `sysClassBlock` is /sys/class/block
// (tests pass a fake tree). Optical drives and drives of size 0 are left
// out; a disk with partitions is represented by its partitions.
std::vector<DriveListEntry> EnumerateDrives(const std::string& sysClassBlock = "/sys/class/block",
                                            const FsLookup& lookup = LookupFileSystem);

// The mount point of each mounted block device by its device number, from
// /proc/self/mountinfo (`mountInfo` for tests).
std::string MountPointOf(const std::string& devicePath, const std::string& mountInfo = "/proc/self/mountinfo");

// `tamsire drives` and scripts: a header line, then one line per drive:
// device, label, size (bytes), file_system, type, mount_point, model,
// tab-separated (tab, newline and backslash in a text escaped as \t \n \\).
std::string DrivesTsv(const std::vector<DriveListEntry>& drives);

}  // namespace tamsire
