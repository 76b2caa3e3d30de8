#include "PartitionTable.h"


#include <array>
#include <cstdio>
#include <cstring>
#include <set>

#include "scan/VolumeProbe.h"

namespace tamsire {

namespace {

// The boot record is 512 bytes whatever the disk's sector size.
constexpr uint64_t kSector = 512;
// A chain of logical partitions longer than this is taken as corrupt (or a
// loop) rather than followed further.
constexpr int kMaxLogical = 128;
// GPT allows any count; real tables hold 128. More than this is corrupt.
constexpr uint32_t kMaxGptEntries = 1024;

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t Le64(const uint8_t* p) { return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32; }

bool IsExtendedType(uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

// Adds a partition when it starts inside the disk; its length is cut to the
// disk's end.
void AddClamped(std::vector<PartitionEntry>& out, int number, uint64_t startLba, uint64_t sectors,
                uint64_t diskBytes, uint64_t unit, std::string typeText) {
    if (sectors == 0 || startLba == 0) return;
    if (startLba > diskBytes / unit) return;
    const uint64_t offset = startLba * unit;
    if (offset >= diskBytes) return;
    uint64_t length = sectors > (diskBytes - offset) / unit ? (diskBytes - offset) : sectors * unit;
    if (length < unit) return;
    out.push_back(PartitionEntry{number, offset, length, std::move(typeText), uint32_t(unit)});
}

std::string MbrTypeText(uint8_t type) {
    char text[16];
    std::snprintf(text, sizeof text, "MBR 0x%02X", type);
    return text;
}

std::string GuidText(const uint8_t* g) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", Le32(g),
                  unsigned(g[4] | g[5] << 8), unsigned(g[6] | g[7] << 8), g[8], g[9], g[10], g[11], g[12], g[13],
                  g[14], g[15]);
    return text;
}

std::string GptTypeText(const uint8_t* guid) {
    const std::string id = GuidText(guid);
    if (id == "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7") return "GPT Microsoft basic data";
    if (id == "C12A7328-F81F-11D2-BA4B-00A0C93EC93B") return "GPT EFI system";
    if (id == "0FC63DAF-8483-4772-8E79-3D69D8477DE4") return "GPT Linux filesystem";
    if (id == "DE94BBA4-06D1-4D40-A16A-BFD50179D6AC") return "GPT Windows recovery";
    return "GPT " + id;
}

// The GPT whose header is at LBA 1 in sectors of `unit` bytes; empty when
// there is none.
std::vector<PartitionEntry> ReadGptIn(const DiskReader& read, uint64_t diskBytes, uint64_t unit) {
    std::vector<PartitionEntry> out;
    std::array<uint8_t, 512> header{};
    if (diskBytes < 2 * unit || !read(unit, header.data(), header.size())) return out;
    if (std::memcmp(header.data(), "EFI PART", 8) != 0) return out;
    const uint64_t entriesLba = Le64(&header[72]);
    const uint32_t count = Le32(&header[80]);
    const uint32_t entrySize = Le32(&header[84]);
    if (entrySize < 128 || entrySize > 4096 || entrySize % 8 != 0 || count == 0 || count > kMaxGptEntries) return out;
    if (entriesLba == 0 || entriesLba >= diskBytes / unit) return out;
    const uint64_t tableBytes = uint64_t(count) * entrySize;
    if (tableBytes > diskBytes - entriesLba * unit) return out;
    std::vector<uint8_t> table(tableBytes);
    if (!read(entriesLba * unit, table.data(), table.size())) return out;
    static const std::array<uint8_t, 16> unused{};
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = table.data() + uint64_t(i) * entrySize;
        if (std::memcmp(e, unused.data(), unused.size()) == 0) continue;
        const uint64_t first = Le64(e + 32);
        const uint64_t last = Le64(e + 40);
        if (last < first) continue;
        AddClamped(out, int(i + 1), first, last - first + 1, diskBytes, unit, GptTypeText(e));
    }
    return out;
}

// The GPT counts in the disk's logical sectors. An image of a disk with
// 4096-byte sectors usually comes without saying so, so the other size is
// tried when the header is not where the given size puts it.
std::vector<PartitionEntry> ReadGpt(const DiskReader& read, uint64_t diskBytes, uint64_t unit) {
    auto out = ReadGptIn(read, diskBytes, unit);
    if (out.empty()) out = ReadGptIn(read, diskBytes, unit == 4096 ? 512 : 4096);
    return out;
}

// The logical partitions inside the extended partition at `extStart`: a
// chain of boot records, each naming one partition and the next record.
void ReadLogical(const DiskReader& read, uint64_t diskBytes, uint64_t unit, uint64_t extStart,
                 std::vector<PartitionEntry>& out) {
    std::set<uint64_t> visited;
    uint64_t ebr = extStart;
    int number = 5;
    for (int step = 0; step < kMaxLogical; ++step) {
        if (ebr >= diskBytes / unit || !visited.insert(ebr).second) return;
        std::array<uint8_t, kSector> s{};
        if (!read(ebr * unit, s.data(), s.size())) return;
        if (s[510] != 0x55 || s[511] != 0xAA) return;
        const uint8_t* first = &s[446];
        const uint8_t* next = &s[462];
        if (first[4] != 0 && !IsExtendedType(first[4]))
            AddClamped(out, number++, ebr + Le32(first + 8), Le32(first + 12), diskBytes, unit, MbrTypeText(first[4]));
        if (next[4] == 0 || !IsExtendedType(next[4])) return;
        ebr = extStart + Le32(next + 8);
    }
}

// The primary and logical partitions of the MBR in `mbr`, counted in
// sectors of `unit` bytes.
std::vector<PartitionEntry> ReadMbr(const DiskReader& read, uint64_t diskBytes, uint64_t unit,
                                    const std::array<uint8_t, kSector>& mbr) {
    std::vector<PartitionEntry> out;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = &mbr[446 + 16 * i];
        const uint8_t type = e[4];
        if (type == 0) continue;
        if (IsExtendedType(type)) continue;
        AddClamped(out, i + 1, Le32(e + 8), Le32(e + 12), diskBytes, unit, MbrTypeText(type));
    }
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = &mbr[446 + 16 * i];
        if (IsExtendedType(e[4]) && Le32(e + 8) != 0) ReadLogical(read, diskBytes, unit, Le32(e + 8), out);
    }
    return out;
}

bool AnyHoldsAFileSystem(const DiskReader& read, const std::vector<PartitionEntry>& partitions) {
    for (const PartitionEntry& p : partitions) {
        const std::string found = ProbeVolumeWith([&](uint64_t offset, void* buffer, size_t count) {
            return offset <= p.byteLength && count <= p.byteLength - offset && read(p.byteOffset + offset, buffer, count);
        });
        if (!found.empty()) return true;
    }
    return false;
}

}  // namespace

std::vector<PartitionEntry> ReadPartitionTable(const DiskReader& read, uint64_t diskBytes, uint32_t sectorSize) {
    const uint64_t unit = sectorSize >= 512 && sectorSize <= 65536 && (sectorSize & (sectorSize - 1)) == 0 ? sectorSize : 512;
    std::vector<PartitionEntry> out;
    std::array<uint8_t, kSector> mbr{};
    if (diskBytes < kSector || !read(0, mbr.data(), mbr.size())) return out;
    if (mbr[510] != 0x55 || mbr[511] != 0xAA) return out;
    // Each entry's status byte is 0x00 or 0x80; anything else is boot code or
    // data, not a table.
    for (int i = 0; i < 4; ++i) {
        const uint8_t status = mbr[446 + 16 * i];
        if (status != 0x00 && status != 0x80) return out;
    }
    for (int i = 0; i < 4; ++i)
        if (mbr[446 + 16 * i + 4] == 0xEE) return ReadGpt(read, diskBytes, unit);
    out = ReadMbr(read, diskBytes, unit, mbr);
    // An MBR has no field for its unit, and a `dd` of a disk with 4096-byte
    // sectors is a plain file that says 512: the unit under which the
    // partitions begin with a file system is the disk's.
    if (unit == 512 || unit == 4096) {
        if (!AnyHoldsAFileSystem(read, out)) {
            auto other = ReadMbr(read, diskBytes, unit == 512 ? 4096 : 512, mbr);
            if (AnyHoldsAFileSystem(read, other)) out = std::move(other);
        }
    }
    return out;
}

std::vector<PartitionEntry> ReadPartitionTableOf(ByteSource& source) {
    return ReadPartitionTable([&](uint64_t offset, void* buffer, size_t count) { return source.ReadAt(offset, buffer, count); },
                              source.Size(), source.SectorSize());
}

std::vector<PartitionEntry> ReadPartitionTableOf(const std::string& path) {
    auto source = OpenSource(path);
    return source ? ReadPartitionTableOf(*source) : std::vector<PartitionEntry>{};
}

uint64_t SourceBytes(const std::string& path) {
    auto source = OpenSource(path);
    return source ? source->Size() : 0;
}

std::string ProbeFileSystemAt(ByteSource& source, uint64_t byteOffset) {
    return ProbeVolumeWith([&](uint64_t offset, void* buffer, size_t count) {
        return offset <= UINT64_MAX - byteOffset && source.ReadAt(byteOffset + offset, buffer, count);
    });
}

std::string ProbeFileSystemAt(const std::string& path, uint64_t byteOffset) {
    auto source = OpenSource(path);
    return source ? ProbeFileSystemAt(*source, byteOffset) : std::string();
}

bool IsVolumeImage(ByteSource& source) { return !ProbeFileSystemAt(source, 0).empty(); }

bool IsVolumeImage(const std::string& path) { return !ProbeFileSystemAt(path, 0).empty(); }

}  // namespace tamsire
