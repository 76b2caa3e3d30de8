// Turning one 32-byte directory entry into an entry record: plausibility,
// times, size, and the long or short name.
#include <algorithm>
#include <array>
#include <string>

#include "FatDirEntry.h"
#include "FatScanner.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"

namespace tamsire {

namespace {

// Bytes at the end of a previous cluster read for a long name that began there.
constexpr uint64_t kLongNameTailBytes = 1024;

// A file of no bytes: it has no first cluster.
bool IsEmptyFile(const FatDirEntry& e) { return !e.IsFolder() && e.FirstCluster() == 0 && e.Size() == 0; }

bool ValidMonth(uint16_t dosDate) {
    const unsigned month = (dosDate >> 5) & 15;
    return month >= 1 && month <= 12;
}

// "NAME.EXT" from the 8 + 3 name bytes, each part up to its first blank.
// Windows NT and later keep names like "readme.txt" or "folder_1" as short
// names only, with two bits of byte 12 saying which part to show in lower
// case; we show them as Windows does. A deleted entry shows 'X' for its
// first letter, whose byte the deletion overwrote.
std::u16string ShortName(const FatDirEntry& e, bool deleted) {
    const auto nameBytes = e.NameBytes();
    auto part = [&](size_t from, size_t count, bool lower) {
        std::string out;
        for (size_t i = from; i < from + count && nameBytes[i] != ' ' && nameBytes[i] != 0; ++i) {
            char c = char(nameBytes[i]);
            if (lower && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            out += c;
        }
        return out;
    };
    std::string text = part(0, 8, e.BaseLowerCase());
    const std::string extension = part(8, 3, e.ExtensionLowerCase());
    if (!extension.empty()) text += "." + extension;
    // 0x05 stands for a first byte of 0xE5, which would read as "deleted".
    if (!text.empty() && uint8_t(text[0]) == kE5Substitute) text[0] = char(kDeletedMark);
    if (deleted && !text.empty()) text[0] = 'X';
    return FromWindows1252(text);
}

}  // namespace

int CFatScanner::ClassifyEntry(std::span<const uint8_t> bytes) {
    const FatDirEntry e(bytes);
    if (e.IsLongName()) return kEntryNotAFileOrFolder;
    if (e.Attributes() > 0x3F) return kEntryImplausible;
    const uint32_t cluster = e.FirstCluster();
    if (uint64_t(cluster) > uint64_t(clusterCount) + 1) return kEntryImplausible;
    // A folder's size field is not tested: Windows leaves a size in deleted
    // folders, and the "." and ".." test below decides what is a folder.
    const auto name = e.NameBytes();
    if (std::find(name.begin(), name.end(), 0) != name.end()) return kEntryImplausible;
    if (!ValidMonth(e.ModifiedDate())) return kEntryImplausible;
    if (e.IsFolder()) {
        if (!IsDataCluster(cluster)) return kEntryImplausible;
        std::array<uint8_t, 2 * kDirEntrySize> start{};
        if (!ReadVolumeBytes(driveCode, ClusterOffset(cluster), start.data(), start.size())) return kEntryImplausible;
        if (start[0] != '.' || start[32] != '.') return kEntryImplausible;
    }
    if (IsEmptyFile(e)) return kEntryOrdinary;
    if (e.ClusterLow() < 2 && e.ClusterHigh() == 0) return kEntryNotAFileOrFolder;
    if (e.Attributes() & kAttrVolumeLabel) return kEntryNotAFileOrFolder;
    return kEntryOrdinary;
}

void CFatScanner::ReadLongName(std::span<const uint8_t> data, uint32_t offset, uint32_t previousCluster,
                               std::u16string& name, bool& found) {
    // Long-name pieces precede their short entry, the piece nearest to it
    // holding the first 13 characters. A name may begin in the last sectors
    // of the directory's previous cluster.
    std::u16string pieces;
    std::span<const uint8_t> buffer = data;
    size_t at = offset;
    bool inPrevious = false;
    found = false;
    while (pieces.size() < kNameBufferChars) {
        if (at == 0) {
            if (inPrevious || previousCluster == 0 || previousCluster == 1 || previousCluster == kNoCluster ||
                !IsDataCluster(previousCluster))
                break;
            // 1,024 bytes (32 entries) hold the longest name (20 pieces); a
            // smaller cluster gives what it has.
            const uint64_t tail = std::min<uint64_t>(kLongNameTailBytes, ClusterBytes());
            previousTail_.assign(size_t(tail), 0);
            if (!ReadVolumeBytes(driveCode, ClusterOffset(previousCluster) + ClusterBytes() - tail,
                                 previousTail_.data(), previousTail_.size()))
                break;
            buffer = previousTail_;
            at = buffer.size();
            inPrevious = true;
            continue;
        }
        at -= kDirEntrySize;
        const FatDirEntry piece(buffer.subspan(at));
        if (!piece.IsLongName()) break;
        found = true;
        piece.AppendLongNameChars(pieces);
    }
    // A corrupt run of pieces longer than any real name is cut.
    if (pieces.size() > kNameBufferChars) pieces.resize(kNameBufferChars);
    const size_t end = pieces.find(u'\0');
    name.assign(pieces, 0, end);
}

bool CFatScanner::MakeEntry(std::span<const uint8_t> data, uint32_t offset, EntryRecord& record,
                            uint32_t previousCluster, std::u16string& name) {
    if (offset % kDirEntrySize != 0 || uint64_t(offset) + kDirEntrySize > data.size()) return false;
    const FatDirEntry e(data.subspan(offset));
    if (e.FirstByte() == '.' || e.FirstByte() == 0) return false;
    record.attributes = e.Attributes();
    if (e.IsLongName() || (e.Attributes() & kAttrVolumeLabel)) return false;
    record.firstCluster = e.FirstCluster();
    if (uint64_t(record.firstCluster) > uint64_t(clusterCount) + 1) return false;

    // From here on the entry has consumed an id, listed or not.
    record.id = nextId++;
    // An empty file owns no cluster; a deleted one is still listed, since
    // its name is what a user looks for.
    const bool deleted = e.FirstByte() == kDeletedMark || record.deleted;
    if (!IsDataCluster(record.firstCluster) && !(deleted && IsEmptyFile(e))) return false;

    record.modified = {e.ModifiedTime(), e.ModifiedDate()};
    if (fatType == static_cast<uint8_t>(FatType::Fat32)) {
        record.created = {e.CreatedTime(), e.CreatedDate()};
        record.accessed = {0, e.AccessedDate()};
    } else {
        record.created = record.modified;
        record.accessed = {0, e.ModifiedDate()};
    }

    record.size = e.Size();
    if (record.size > VolumeBytes()) return false;
    if (record.IsFolder()) record.size = 0;

    // Most entries of a volume are existing files, which are not listed:
    // putting their names together was a sixth of a scan's time.
    if (!deleted && !record.IsFolder()) {
        name.clear();
        return true;
    }
    bool hasLongName = false;
    ReadLongName(data, offset, previousCluster, name, hasLongName);
    // An empty long name (a piece starting with its terminator) names
    // nothing; the short name does.
    if (!hasLongName || name.empty()) name = ShortName(e, deleted);
    if (deleted) record.deleted = 1;
    return true;
}

}  // namespace tamsire
