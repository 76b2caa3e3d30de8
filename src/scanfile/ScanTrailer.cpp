/*
 * Builds and parses the tagged trailer that follows a scan file's last entry. On saving,
 * `TrailerOf` turns a scan origin into records and `EncodeTrailer` frames them after a 0xFF
 * marker, ending with a footer that holds the length, version and magic. On loading,
 * `DecodeTrailer` locates that footer in the file's last bytes and walks the records back into a
 * `ScanTrailer`. `OriginOf` then rebuilds the origin, dropping values that are too short and paths
 * that hold a NUL. All integers pass through the `ByteOrder.h` helpers.
 */
#include "ScanTrailer.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"

namespace tamsire {

namespace {

constexpr uint8_t kTrailerMarker = 0xFF;
constexpr char kTrailerMagic[8] = {'B', 'T', 'Z', 'T', 'R', 'L', 'R', '\0'};
constexpr size_t kRecordHead = 4;
// The identity value is 1+1+2+4+8+8 = 24 bytes.
constexpr size_t kIdentitySize = 24;

std::vector<uint8_t> U64Pair(uint64_t a, uint64_t b) {
    std::vector<uint8_t> v(16);
    PutU64(v.data(), a);
    PutU64(v.data() + 8, b);
    return v;
}

}  // namespace

// A tag is kept unique: setting it again replaces the value in place, so the first `Set` of a tag
// decides its position.
void ScanTrailer::Set(uint16_t tag, std::vector<uint8_t> value) {
    for (TrailerRecord& r : records)
        if (r.tag == tag) {
            r.value = std::move(value);
            return;
        }
    records.push_back({tag, std::move(value)});
}

// The pointer points into `records` and lasts only until `records` changes.
const std::vector<uint8_t>* ScanTrailer::Find(uint16_t tag) const {
    for (const TrailerRecord& r : records)
        if (r.tag == tag) return &r.value;
    return nullptr;
}

std::vector<uint8_t> EncodeTrailer(const ScanTrailer& trailer) {
    std::vector<uint8_t> out{kTrailerMarker};
    for (const TrailerRecord& r : trailer.records) {
        const size_t size = kRecordHead + r.value.size();
        // A record is skipped when its value exceeds the u16 length field or it would push the
        // trailer, footer included, past 553 bytes. Because the loop continues, later smaller
        // records may still fit. For example, marker 1 + identity 28 + place 20 gives 49 bytes, so
        // a path record fits while 49+4+len+16 ≤ 553, which allows paths up to 484 bytes.
        if (r.value.size() > 0xFFFF || out.size() + size + kTrailerFooterSize > kMaxTrailerSize) continue;
        const size_t at = out.size();
        out.resize(at + size);
        PutU16(out.data() + at, r.tag);
        PutU16(out.data() + at + 2, uint16_t(r.value.size()));
        std::copy(r.value.begin(), r.value.end(), out.begin() + std::ptrdiff_t(at + kRecordHead));
    }
    const size_t at = out.size();
    out.resize(at + kTrailerFooterSize);
    // The stored length counts from the marker through the end of the footer.
    PutU32(out.data() + at, uint32_t(out.size()));
    PutU16(out.data() + at + 4, kTrailerVersion);
    PutU16(out.data() + at + 6, 0);
    std::memcpy(out.data() + at + 8, kTrailerMagic, sizeof kTrailerMagic);
    return out;
}

std::optional<FoundTrailer> DecodeTrailer(std::span<const uint8_t> tail, uint64_t fileSize) {
    // The tail must hold at least a footer and a marker and cannot be longer than the file.
    if (tail.size() < kTrailerFooterSize + 1 || tail.size() > fileSize) return std::nullopt;
    const uint8_t* footer = tail.data() + tail.size() - kTrailerFooterSize;
    if (std::memcmp(footer + 8, kTrailerMagic, sizeof kTrailerMagic) != 0) return std::nullopt;
    const uint32_t length = GetU32(footer);
    // These bounds keep `begin` inside the tail.
    if (length < kTrailerFooterSize + 1 || length > kMaxTrailerSize || length > tail.size()) return std::nullopt;
    const uint8_t* begin = tail.data() + tail.size() - length;
    if (begin[0] != kTrailerMarker) return std::nullopt;

    FoundTrailer found;
    // This cannot underflow, since length ≤ tail size ≤ file size. For example, a 10,000-byte file
    // with a 65-byte trailer has its entries end at 9,935.
    found.start = fileSize - length;
    // Records of a later framing version are not understood; the trailer
    // still marks where the entries end.
    if (GetU16(footer + 4) != kTrailerVersion) return found;
    const uint8_t* at = begin + 1;
    // The records must fill the space between the marker and the footer exactly. A head or value
    // that runs past the footer rejects the whole trailer, so the loader then reads entries up to
    // the end of the file.
    while (at < footer) {
        if (size_t(footer - at) < kRecordHead) return std::nullopt;
        const uint16_t tag = GetU16(at), size = GetU16(at + 2);
        at += kRecordHead;
        if (size_t(footer - at) < size) return std::nullopt;
        found.trailer.records.push_back({tag, std::vector<uint8_t>(at, at + size)});
        at += size;
    }
    return found;
}

ScanTrailer TrailerOf(const ScanOrigin& origin) {
    ScanTrailer t;
    // Place and path are written only with a non-empty path. The path is set last, so it is the
    // record `EncodeTrailer` drops when space runs out.
    if (origin.identity) {
        const VolumeIdentity& id = *origin.identity;
        std::vector<uint8_t> v(kIdentitySize);
        PutU8(v.data(), uint8_t(id.kind));
        PutU8(v.data() + 1, id.serialBytes);
        PutU16(v.data() + 2, id.bytesPerSector);
        PutU32(v.data() + 4, id.sectorsPerCluster);
        PutU64(v.data() + 8, id.totalSectors);
        PutU64(v.data() + 16, id.serial);
        t.Set(kTagVolumeIdentity, std::move(v));
    }
    if (!origin.path.empty()) {
        t.Set(kTagSourcePlace, U64Pair(origin.byteOffset, origin.byteLength));
        t.Set(kTagSourcePath, std::vector<uint8_t>(origin.path.begin(), origin.path.end()));
    }
    return t;
}

ScanOrigin OriginOf(const ScanTrailer& t) {
    ScanOrigin origin;
    // Longer values are accepted and their extra bytes ignored. Kind bytes above `Exfat` become
    // `Unknown`.
    if (const auto* v = t.Find(kTagVolumeIdentity); v && v->size() >= kIdentitySize) {
        VolumeIdentity id;
        const uint8_t* p = v->data();
        id.kind = p[0] <= uint8_t(VolumeKind::Exfat) ? VolumeKind(p[0]) : VolumeKind::Unknown;
        id.serialBytes = p[1];
        id.bytesPerSector = GetU16(p + 2);
        id.sectorsPerCluster = GetU32(p + 4);
        id.totalSectors = GetU64(p + 8);
        id.serial = GetU64(p + 16);
        origin.identity = id;
    }
    if (const auto* v = t.Find(kTagSourcePath)) {
        origin.path.assign(v->begin(), v->end());
        // A NUL would cut the path short wherever it is used.
        if (origin.path.find('\0') != std::string::npos) origin.path.clear();
    }
    // Offset and length are read only while a path survives, so a path dropped for holding a NUL
    // takes them with it.
    if (const auto* v = t.Find(kTagSourcePlace); v && v->size() >= 16 && !origin.path.empty()) {
        origin.byteOffset = GetU64(v->data());
        origin.byteLength = GetU64(v->data() + 8);
    }
    return origin;
}

}  // namespace tamsire
