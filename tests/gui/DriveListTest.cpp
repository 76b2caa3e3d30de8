// Drive enumeration over a fake /sys/class/block, and partition tables of
// whole-disk images.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>

#include "drives/DriveList.h"
#include "drives/PartitionTable.h"
#include "support/Fixtures.h"

namespace tamsire {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders, then writes the text with a trailing newline, the way kernel
// attribute files end. The stream is a temporary, so it is closed and flushed before the next
// statement can read the file.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text << "\n";
}

// /sys/block/<disk>/<part> with /sys/class/block/<name> links, as the kernel lays it out.
struct FakeSys {
    // Every fake entry lives under root. classBlock is the folder handed to EnumerateDrives, and
    // it holds only links into root/devices.
    fs::path root = test::TempDir();
    fs::path classBlock = root / "class" / "block";
    // Creates class/block up front, so that even a FakeSys with no disks gives the enumerator an
    // existing folder to list.
    FakeSys() { fs::create_directories(classBlock); }
    // Sizes are written in 512-byte sectors. For example, 41943040 * 512 = 21474836480 bytes,
    // which is 20 GiB. The returned folder lets a caller add device/ attributes and partitions
    // beneath it.
    fs::path Disk(const std::string& name, uint64_t sectors, bool removable) {
        const fs::path dir = root / "devices" / name;
        Write(dir / "size", std::to_string(sectors));
        Write(dir / "removable", removable ? "1" : "0");
        fs::create_directory_symlink(dir, classBlock / name);
        return dir;
    }
    // Nests the partition inside its disk's folder, as the kernel does, and adds a "partition"
    // file holding 1. Like a disk, it is also linked from class/block.
    void Partition(const fs::path& disk, const std::string& name, uint64_t sectors) {
        const fs::path dir = disk / name;
        Write(dir / "size", std::to_string(sectors));
        Write(dir / "partition", "1");
        fs::create_directory_symlink(dir, classBlock / name);
    }
};

TEST(DriveList, PartitionsAndFileSystemDisksOffered) {
    FakeSys sys;
    const fs::path sda = sys.Disk("sda", 41943040, false);  // 20 GiB, partitioned
    // Vendor and model are padded with spaces here. The expected model shows both trimmed and
    // joined by a single space.
    Write(sda / "device" / "vendor", "ATA     ");
    Write(sda / "device" / "model", "Samsung SSD 870 ");
    sys.Partition(sda, "sda1", 2097152);                    // 1 GiB
    sys.Partition(sda, "sda2", 39845888);
    const fs::path sdb = sys.Disk("sdb", 1048576, true);    // a stick formatted without a table
    (void)sdb;
    const fs::path sr0 = sys.Disk("sr0", 1400000, true);    // optical: never offered
    Write(sr0 / "device" / "type", "5");
    sys.Disk("loop0", 0, false);                            // empty: left out
    sys.Disk("sdc", 2048, false);                           // no table, no file system: left out
    const fs::path sdd = sys.Disk("sdd", 2048, true);
    sys.Partition(sdd, "sdd1", 0);                          // size 0: left out

    // Stands in for the file-system probe. It returns type, version and label for each device
    // path, and three empty strings for any other path, which marks that device as having no file
    // system.
    const auto lookup = [](const std::string& path) -> FsInfo {
        if (path == "/dev/sda1") return {"vfat", "FAT32", "EFI"};
        if (path == "/dev/sda2") return {"ntfs", "", "Data"};
        if (path == "/dev/sdb") return {"vfat", "FAT16", ""};
        return {"", "", ""};
    };
    const auto drives = EnumerateDrives(sys.classBlock.string(), lookup);
    // Only three rows survive: sda1, sda2 and sdb. sda and sdd are replaced by their partitions;
    // sr0 has type 5; loop0 and sdd1 have size 0; sdc has neither a table nor a file system.
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].name, "/dev/sda1");
    EXPECT_EQ(drives[0].fileSystem, "FAT32");
    EXPECT_EQ(drives[0].typeText, "FIXED");
    // 2097152 * 512 = 1073741824 bytes is shown as "1.000 GB", so the size text counts in units of
    // 1024.
    EXPECT_EQ(drives[0].sizeText, "1.000 GB");
    EXPECT_EQ(drives[0].totalSectors, 2097152u);
    EXPECT_EQ(drives[0].label, "EFI");
    // The partition's drive model comes from its disk.
    EXPECT_EQ(drives[0].model, "ATA Samsung SSD 870");
    EXPECT_EQ(drives[1].name, "/dev/sda2");
    // When the version is empty, the type "ntfs" is shown in upper case.
    EXPECT_EQ(drives[1].fileSystem, "NTFS");
    EXPECT_EQ(drives[2].name, "/dev/sdb");
    EXPECT_EQ(drives[2].typeText, "REMOVABLE");
    // 1048576 sectors * 512 = 536870912 bytes, which is shown as "512.000 MB".
    EXPECT_EQ(drives[2].sizeText, "512.000 MB");
}

// A tab or newline inside a field is written as a backslash followed by t or n. Every drive then
// stays on one row of seven tab-separated columns, and the size column holds raw bytes rather than
// the size text.
TEST(DriveList, TsvForScriptsEscapesTabsAndNewlines) {
    DriveListEntry d;
    d.name = "/dev/sdb1";
    d.label = "MY\tSTICK";
    d.totalBytes = 1u << 30;
    d.fileSystem = "FAT32";
    d.typeText = "REMOVABLE";
    d.mountPoint = "/media/a b\nc";
    d.model = "SanDisk Cruzer";
    EXPECT_EQ(DrivesTsv({d}),
              "device\tlabel\tsize\tfile_system\ttype\tmount_point\tmodel\n"
              "/dev/sdb1\tMY\\tSTICK\t1073741824\tFAT32\tREMOVABLE\t/media/a b\\nc\tSanDisk Cruzer\n");
}

TEST(DriveList, MountPointFromMountInfoWithOctalEscapes) {
    // /dev/null stands in for a device: its number is 1:3, and it is a
    // character device, so only a block device matches at all.
    const std::string info = test::TempDir() + "/mountinfo";
    // The escaped backslash puts the four characters \040 into the file, the octal form mountinfo
    // uses for a space. Both checks here expect no match.
    std::ofstream(info) << "22 1 1:3 / /media/usb\\040stick rw - vfat /dev/x rw\n";
    EXPECT_EQ(MountPointOf("/dev/null", info), "");
    EXPECT_EQ(MountPointOf("/nonexistent", info), "");
}

// Runs the command line against the real machine. The drives there are unknown, so only the header
// and the column count of each row are checked.
TEST(DriveList, TamsireDrivesPrintsTheHeaderAndOneRowPerDrive) {
    const auto [status, out] = test::RunCli("drives");
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(out.starts_with("device\tlabel\tsize\tfile_system\ttype\tmount_point\tmodel\n")) << out;
    std::istringstream lines(out);
    std::string line;
    // Skips the header row, which was already compared above.
    std::getline(lines, line);
    while (std::getline(lines, line)) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
}

// The fixture is a whole disk with a table, so it is not taken as a bare volume. A path that
// cannot be opened reports 0 bytes.
TEST(PartitionTable, MbrWithLogicalPartition) {
    const std::string image = test::FixtureImage("disk-mbr.img");
    ASSERT_FALSE(IsVolumeImage(image));
    EXPECT_EQ(SourceBytes(image), 10u << 20);
    EXPECT_EQ(SourceBytes("/nonexistent"), 0u);
    const auto parts = ReadPartitionTableOf(image);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].number, 1);
    // Offsets count in 512-byte sectors: 2048 * 512 = 1 MiB.
    EXPECT_EQ(parts[0].byteOffset, 2048u * 512);
    EXPECT_EQ(parts[0].byteLength, 4096u * 512);
    EXPECT_EQ(parts[0].typeText, "MBR 0x01");
    // The logical partition inside the extended one is numbered 5, as MBR numbering gives the
    // first logical partition.
    EXPECT_EQ(parts[1].number, 5);
    EXPECT_EQ(parts[1].byteOffset, 8192u * 512);
    EXPECT_EQ(parts[1].byteLength, 10240u * 512);
    EXPECT_EQ(ProbeFileSystemAt(image, parts[0].byteOffset), "FAT12");
    EXPECT_EQ(ProbeFileSystemAt(image, parts[1].byteOffset), "FAT16");
}

// The single GPT entry is numbered from 1, and its type text names the partition type rather than
// a raw byte.
TEST(PartitionTable, Gpt) {
    const std::string image = test::FixtureImage("disk-gpt.img");
    const auto parts = ReadPartitionTableOf(image);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].number, 1);
    EXPECT_EQ(parts[0].byteOffset, 2048u * 512);
    EXPECT_EQ(parts[0].byteLength, 10240u * 512);
    EXPECT_EQ(parts[0].typeText, "GPT Microsoft basic data");
}

// A bare FAT16 volume with no table is recognised as a volume image.
TEST(PartitionTable, VolumeImageIsNotATable) {
    EXPECT_TRUE(IsVolumeImage(test::FixtureImage("fat16.img")));
}

// Hand-made tables for damage no partitioning tool writes.
struct MemoryDisk {
    // A zero-filled disk of sectors * 512 bytes. Any slot left unwritten has type 0.
    std::vector<uint8_t> bytes;
    explicit MemoryDisk(size_t sectors) : bytes(sectors * 512) {}
    // Fills one 16-byte slot of the table that starts at byte 446 of the given sector: type at +4,
    // start at +8, count at +12. It also sets the 0x55 0xAA signature at 510-511. For example,
    // sector 10, slot 1 begins at byte 10*512+446+16 = 5582.
    void Entry(uint64_t sector, int slot, uint8_t type, uint32_t start, uint32_t count) {
        uint8_t* e = &bytes[sector * 512 + 446 + 16 * slot];
        e[4] = type;
        std::memcpy(e + 8, &start, 4);
        std::memcpy(e + 12, &count, 4);
        bytes[sector * 512 + 510] = 0x55;
        bytes[sector * 512 + 511] = 0xAA;
    }
    // Parses through a reader that fails the test on any read past the disk. Each case below
    // therefore also proves that the parser keeps its reads inside the bytes it was given.
    std::vector<PartitionEntry> Read() const {
        return ReadPartitionTable(
            [this](uint64_t offset, void* buffer, size_t count) {
                // The offset is tested first, so bytes.size() - offset can never wrap below zero.
                if (offset > bytes.size() || count > bytes.size() - offset) {
                    ADD_FAILURE() << "read outside the disk at " << offset;
                    return false;
                }
                std::memcpy(buffer, bytes.data() + offset, count);
                return true;
            },
            bytes.size());
    }
};

TEST(PartitionTable, DamagedTablesStayInsideTheDisk) {
    {
        MemoryDisk disk(100);
        // The disk has 100 sectors. Start 10 plus count 1000 overruns the end, so the length is
        // cut to 100 - 10 = 90 sectors, or 46080 bytes.
        disk.Entry(0, 0, 0x06, 10, 1000);        // runs past the end: cut to it
        disk.Entry(0, 1, 0x06, 5000, 10);        // starts past the end: left out
        // Both fields are at their maximum. The start lies past the end, and start + count would
        // overflow 32 bits; the entry is left out.
        disk.Entry(0, 2, 0x06, 0xFFFFFFFF, 0xFFFFFFFF);
        const auto parts = disk.Read();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].byteLength, 90u * 512);
    }
    {
        // An extended chain that points back at itself ends instead of looping.
        MemoryDisk disk(100);
        // Type 0x05 marks an extended partition at sector 10. Its slot 0 places a partition 2
        // sectors after that record, at sector 12. Its slot 1 links to offset 0 of the extended
        // partition, which is sector 10 again, so the chain stops after one logical partition.
        disk.Entry(0, 0, 0x05, 10, 80);
        disk.Entry(10, 0, 0x06, 2, 5);
        disk.Entry(10, 1, 0x05, 0, 80);
        const auto parts = disk.Read();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].number, 5);
        EXPECT_EQ(parts[0].byteOffset, 12u * 512);
    }
    {
        // A GPT header claiming a huge table is refused.
        MemoryDisk disk(100);
        // A 0xEE entry marks the disk as GPT. The header at byte 512 places the entry array at
        // +72, its count at +80 and the entry size at +84. 0x10000000 * 128 bytes is 32 GiB, far
        // beyond the 51200-byte disk.
        disk.Entry(0, 0, 0xEE, 1, 99);
        uint8_t* h = &disk.bytes[512];
        std::memcpy(h, "EFI PART", 8);
        const uint64_t lba = 2;
        const uint32_t count = 0x10000000, size = 128;
        std::memcpy(h + 72, &lba, 8);
        std::memcpy(h + 80, &count, 4);
        std::memcpy(h + 84, &size, 4);
        EXPECT_TRUE(disk.Read().empty());
    }
    {
        // Boot code where the status bytes should be: not a table.
        MemoryDisk disk(10);
        disk.Entry(0, 0, 0x06, 1, 5);
        // The status byte of slot 0 is set to 0x33, which is neither 0x00 nor 0x80, the two status
        // values an MBR slot uses.
        disk.bytes[446] = 0x33;
        EXPECT_TRUE(disk.Read().empty());
    }
}

}  // namespace
}  // namespace tamsire
