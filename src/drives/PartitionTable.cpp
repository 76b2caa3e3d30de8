#include "PartitionTable.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <set>

#include "scan/VolumeProbe.h"

namespace tamsire {

namespace {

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
                uint64_t diskBytes, std::string typeText) {
    if (sectors == 0 || startLba == 0) return;
    if (startLba > diskBytes / kSector) return;
    const uint64_t offset = startLba * kSector;
    if (offset >= diskBytes) return;
    uint64_t length = sectors > (diskBytes - offset) / kSector ? (diskBytes - offset) : sectors * kSector;
    if (length < kSector) return;
    out.push_back(PartitionEntry{number, offset, length, std::move(typeText)});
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

std::vector<PartitionEntry> ReadGpt(const DiskReader& read, uint64_t diskBytes) {
    std::vector<PartitionEntry> out;
    std::array<uint8_t, kSector> header{};
    if (diskBytes < 2 * kSector || !read(kSector, header.data(), header.size())) return out;
    if (std::memcmp(header.data(), "EFI PART", 8) != 0) return out;
    const uint64_t entriesLba = Le64(&header[72]);
    const uint32_t count = Le32(&header[80]);
    const uint32_t entrySize = Le32(&header[84]);
    if (entrySize < 128 || entrySize > 4096 || entrySize % 8 != 0 || count == 0 || count > kMaxGptEntries) return out;
    if (entriesLba == 0 || entriesLba >= diskBytes / kSector) return out;
    const uint64_t tableBytes = uint64_t(count) * entrySize;
    if (tableBytes > diskBytes - entriesLba * kSector) return out;
    std::vector<uint8_t> table(tableBytes);
    if (!read(entriesLba * kSector, table.data(), table.size())) return out;
    static const std::array<uint8_t, 16> unused{};
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = table.data() + uint64_t(i) * entrySize;
        if (std::memcmp(e, unused.data(), unused.size()) == 0) continue;
        const uint64_t first = Le64(e + 32);
        const uint64_t last = Le64(e + 40);
        if (last < first) continue;
        AddClamped(out, int(i + 1), first, last - first + 1, diskBytes, GptTypeText(e));
    }
    return out;
}

// The logical partitions inside the extended partition at `extStart`: a
// chain of boot records, each naming one partition and the next record.
void ReadLogical(const DiskReader& read, uint64_t diskBytes, uint64_t extStart, std::vector<PartitionEntry>& out) {
    std::set<uint64_t> visited;
    uint64_t ebr = extStart;
    int number = 5;
    for (int step = 0; step < kMaxLogical; ++step) {
        if (ebr >= diskBytes / kSector || !visited.insert(ebr).second) return;
        std::array<uint8_t, kSector> s{};
        if (!read(ebr * kSector, s.data(), s.size())) return;
        if (s[510] != 0x55 || s[511] != 0xAA) return;
        const uint8_t* first = &s[446];
        const uint8_t* next = &s[462];
        if (first[4] != 0 && !IsExtendedType(first[4]))
            AddClamped(out, number++, ebr + Le32(first + 8), Le32(first + 12), diskBytes, MbrTypeText(first[4]));
        if (next[4] == 0 || !IsExtendedType(next[4])) return;
        ebr = extStart + Le32(next + 8);
    }
}

}  // namespace

std::vector<PartitionEntry> ReadPartitionTable(const DiskReader& read, uint64_t diskBytes) {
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
        if (mbr[446 + 16 * i + 4] == 0xEE) return ReadGpt(read, diskBytes);
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = &mbr[446 + 16 * i];
        const uint8_t type = e[4];
        if (type == 0) continue;
        if (IsExtendedType(type)) continue;
        AddClamped(out, i + 1, Le32(e + 8), Le32(e + 12), diskBytes, MbrTypeText(type));
    }
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = &mbr[446 + 16 * i];
        if (IsExtendedType(e[4]) && Le32(e + 8) != 0) ReadLogical(read, diskBytes, Le32(e + 8), out);
    }
    return out;
}

namespace {

// A read-only descriptor closed on scope exit.
struct ReadOnlyFile {
    int fd = -1;
    explicit ReadOnlyFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (fd >= 0) ::close(fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    uint64_t Size() const {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return 0;
        if (S_ISBLK(st.st_mode)) {
            uint64_t bytes = 0;
            return ::ioctl(fd, BLKGETSIZE64, &bytes) == 0 ? bytes : 0;
        }
        return st.st_size > 0 ? uint64_t(st.st_size) : 0;
    }
    bool Read(uint64_t offset, void* buffer, size_t count) const {
        auto* out = static_cast<uint8_t*>(buffer);
        while (count > 0) {
            const ssize_t got = ::pread(fd, out, count, off_t(offset));
            if (got <= 0) return false;
            out += got;
            offset += uint64_t(got);
            count -= size_t(got);
        }
        return true;
    }
};

}  // namespace

std::vector<PartitionEntry> ReadPartitionTableOf(const std::string& path) {
    ReadOnlyFile file(path);
    if (file.fd < 0) return {};
    const uint64_t size = file.Size();
    return ReadPartitionTable([&](uint64_t offset, void* buffer, size_t count) { return file.Read(offset, buffer, count); },
                              size);
}

uint64_t SourceBytes(const std::string& path) {
    ReadOnlyFile file(path);
    return file.fd < 0 ? 0 : file.Size();
}

std::string ProbeFileSystemAt(const std::string& path, uint64_t byteOffset) {
    ReadOnlyFile file(path);
    if (file.fd < 0) return {};
    return ProbeVolumeWith([&](uint64_t offset, void* buffer, size_t count) {
        return file.Read(byteOffset + offset, buffer, count);
    });
}

bool IsVolumeImage(const std::string& path) { return !ProbeFileSystemAt(path, 0).empty(); }

}  // namespace tamsire
