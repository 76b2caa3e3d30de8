/*
 * Writes NTFS structures byte by byte, all little-endian. Free helpers lay out attributes, run
 * lists, index entries and INDX buffers. RecordBuilder appends attributes to a 1024-byte FILE
 * record, and Build closes a copy with the end marker and update sequence. SyntheticVolume keeps
 * an in-memory image with boot sectors at its first and last sector, and places built records into
 * the sectors its MFT extents name. It saves the image to a temporary file that the scan helper
 * can open.
 */
#include "SyntheticNtfs.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "support/Fixtures.h"

namespace tamsire::test {

namespace {
// Rounds up to a multiple of 8, e.g. 66 becomes 72.
size_t Align8(size_t n) { return (n + 7) & ~size_t(7); }

// Finds the fewest bytes whose two's-complement range holds v: -0x10 needs 1, 0x80 needs 2 because
// one byte reaches only 127.
int SignedWidth(int64_t v) {
    for (int n = 1; n < 8; ++n) {
        const int64_t lo = -(int64_t(1) << (8 * n - 1));
        const int64_t hi = (int64_t(1) << (8 * n - 1)) - 1;
        if (v >= lo && v <= hi) return n;
    }
    return 8;
}

// Gives at least one byte even for 0; 0xFF needs 1 and 0x100 needs 2.
int UnsignedWidth(uint64_t v) {
    int n = 1;
    while (n < 8 && (v >> (8 * n)) != 0) ++n;
    return n;
}

// The parent reference carries sequence 1 in its top 16 bits. Times and sizes stay zero, and the
// name length at 64 counts UTF-16 units.
ByteVector FileNameContent(uint32_t parent, const std::u16string& name, uint8_t nameSpace, uint32_t fileAttributes) {
    ByteVector c(66 + 2 * name.size(), 0);
    PutLe(c.data(), parent | (uint64_t(1) << 48), 8);
    PutLe(c.data() + 56, fileAttributes, 4);
    c[64] = uint8_t(name.size());
    c[65] = nameSpace;
    for (size_t i = 0; i < name.size(); ++i) PutLe(c.data() + 66 + 2 * i, name[i], 2);
    return c;
}

ByteVector ResidentAttribute(uint32_t type, const ByteVector& content, const std::u16string& name = {},
                             uint8_t indexed = 0) {
    // Content follows the 24-byte header and the name, 8-aligned: with "$I30" that is 24 + 8 = 32.
    const size_t contentAt = Align8(24 + 2 * name.size());
    ByteVector a(Align8(contentAt + content.size()), 0);
    PutLe(a.data(), type, 4);
    // The total length goes at 4, the name offset 24 at 10, the content length at 16, the content
    // offset at 20 and the indexed flag at 22.
    PutLe(a.data() + 4, a.size(), 4);
    a[9] = uint8_t(name.size());
    PutLe(a.data() + 10, 24, 2);
    PutLe(a.data() + 16, content.size(), 4);
    PutLe(a.data() + 20, contentAt, 2);
    a[22] = indexed;
    for (size_t i = 0; i < name.size(); ++i) PutLe(a.data() + 24 + 2 * i, name[i], 2);
    std::memcpy(a.data() + contentAt, content.data(), content.size());
    return a;
}

// The non-resident header is 64 bytes long. The last VCN is clusters - 1, or 0 for no clusters.
// The allocated size is clusters × 512 because one cluster is one sector. The data and initialized
// sizes are both `size`.
ByteVector NonResidentAttribute(uint32_t type, const Extents& extents, uint64_t size, const std::u16string& name = {}) {
    const ByteVector pairs = EncodeRuns(extents);
    uint64_t clusters = 0;
    for (const auto& e : extents) clusters += e.second;
    const size_t pairsAt = Align8(64 + 2 * name.size());
    ByteVector a(Align8(pairsAt + pairs.size()), 0);
    PutLe(a.data(), type, 4);
    PutLe(a.data() + 4, a.size(), 4);
    a[8] = 1;
    a[9] = uint8_t(name.size());
    PutLe(a.data() + 10, 64, 2);
    PutLe(a.data() + 24, clusters ? clusters - 1 : 0, 8);
    PutLe(a.data() + 32, pairsAt, 2);
    PutLe(a.data() + 40, clusters * 512, 8);
    PutLe(a.data() + 48, size, 8);
    PutLe(a.data() + 56, size, 8);
    for (size_t i = 0; i < name.size(); ++i) PutLe(a.data() + 64 + 2 * i, name[i], 2);
    std::memcpy(a.data() + pairsAt, pairs.data(), pairs.size());
    return a;
}
}  // namespace

// Only the low `width` bytes are written; higher bits of value are dropped.
void PutLe(uint8_t* at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) at[i] = uint8_t(value >> (8 * i));
}

// Each header byte holds the length width in its low nibble and the offset width in its high
// nibble. Offsets are deltas from the previous non-sparse start. For {{2000,11},{1000,41}} this
// gives 0x21 0B D0 07, then 0x21 29 18 FC, where -1000 fits in 2 bytes, then the terminating 0.
ByteVector EncodeRuns(const Extents& extents) {
    ByteVector out;
    int64_t previous = 0;
    for (const auto& [start, count] : extents) {
        const int lw = UnsignedWidth(count);
        // Sparse runs get no offset bytes and leave `previous` unchanged, so the next run's delta
        // still counts from the last real start.
        if (start < 0) {  // sparse
            out.push_back(uint8_t(lw));
            for (int i = 0; i < lw; ++i) out.push_back(uint8_t(count >> (8 * i)));
            continue;
        }
        const int64_t delta = start - previous;
        const int ow = SignedWidth(delta);
        out.push_back(uint8_t(lw | (ow << 4)));
        for (int i = 0; i < lw; ++i) out.push_back(uint8_t(count >> (8 * i)));
        for (int i = 0; i < ow; ++i) out.push_back(uint8_t(uint64_t(delta) >> (8 * i)));
        previous = start;
    }
    out.push_back(0);
    return out;
}

ByteVector IndexEntries(const std::vector<IndexEntrySpec>& entries) {
    ByteVector out;
    for (const IndexEntrySpec& e : entries) {
        // The key is FILE_NAME content: folders carry attribute 0x10000000, other entries 0x20.
        const ByteVector key = FileNameContent(e.parent, e.name, e.nameSpace, e.folder ? 0x10000000u : 0x20u);
        ByteVector entry(Align8(16 + key.size()), 0);
        // The file reference puts the record number in the low bytes and the sequence in the top
        // 16 bits; the entry length goes at 8 and the key length at 10.
        PutLe(entry.data(), e.record | (uint64_t(e.sequence) << 48), 8);
        PutLe(entry.data() + 8, entry.size(), 2);
        PutLe(entry.data() + 10, key.size(), 2);
        std::memcpy(entry.data() + 16, key.data(), key.size());
        out.insert(out.end(), entry.begin(), entry.end());
    }
    // A keyless 16-byte entry with flag 0x02 is always appended, so an empty list still yields one
    // entry.
    ByteVector last(16, 0);
    PutLe(last.data() + 8, 16, 2);
    last[12] = 0x02;
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

// Node entries start at 24 + 40 = 64, past the update sequence array. For 4096 bytes, 8 sectors
// give a count of 9 and an array at 42..57. Throws when the entries don't fit after offset 64.
ByteVector IndexBuffer(size_t bytes, const ByteVector& entries) {
    const size_t sectors = bytes / 512;
    ByteVector b(bytes, 0);
    if (64 + entries.size() > bytes) throw std::length_error("index buffer too small");
    std::memcpy(b.data(), "INDX", 4);
    PutLe(b.data() + 4, 40, 2);
    PutLe(b.data() + 6, sectors + 1, 2);
    PutLe(b.data() + 24, 40, 4);
    PutLe(b.data() + 28, 40 + entries.size(), 4);
    PutLe(b.data() + 32, bytes - 24, 4);
    std::memcpy(b.data() + 64, entries.data(), entries.size());
    PutLe(b.data() + 40, 1, 2);
    // The fixup runs after the entries are copied: each sector's last two bytes are saved into the
    // array and replaced by update sequence number 1.
    for (size_t s = 0; s < sectors; ++s) {
        std::memcpy(b.data() + 42 + 2 * s, b.data() + s * 512 + 510, 2);
        PutLe(b.data() + s * 512 + 510, 1, 2);
    }
    return b;
}

// The update sequence sits at 0x30 with 3 words (the number plus one per 512-byte half). The link
// count at 18 is 1, the first attribute is at 56 and the allocated size at 28 is 1024.
RecordBuilder::RecordBuilder(uint8_t flags, uint16_t sequence) {
    std::memcpy(bytes_.data(), "FILE", 4);
    PutLe(&bytes_[4], 0x30, 2);
    PutLe(&bytes_[6], 3, 2);
    PutLe(&bytes_[16], sequence, 2);
    PutLe(&bytes_[18], 1, 2);
    PutLe(&bytes_[20], 56, 2);
    PutLe(&bytes_[22], flags, 2);
    PutLe(&bytes_[28], 1024, 4);
}

RecordBuilder& RecordBuilder::Append(ByteVector attribute) {
    // Keeps 8 bytes free because Build writes the end marker at next_ and counts 8 bytes past it
    // in the used size.
    if (next_ + attribute.size() + 8 > bytes_.size()) throw std::length_error("record full");
    std::memcpy(&bytes_[next_], attribute.data(), attribute.size());
    next_ += attribute.size();
    return *this;
}

RecordBuilder& RecordBuilder::StandardInfo(uint64_t created, uint64_t modified, uint64_t changed,
                                           uint32_t fileAttributes) {
    // STANDARD_INFORMATION takes 72 bytes: created at 0, modified at 8, changed at 16, attributes
    // at 32; the access time at 24 stays zero.
    ByteVector c(72, 0);
    PutLe(c.data(), created, 8);
    PutLe(c.data() + 8, modified, 8);
    PutLe(c.data() + 16, changed, 8);
    PutLe(c.data() + 32, fileAttributes, 4);
    return Append(ResidentAttribute(0x10, c));
}

RecordBuilder& RecordBuilder::FileName(uint32_t parent, const std::u16string& name, uint8_t nameSpace,
                                       uint32_t fileAttributes) {
    // FILE_NAME is marked indexed (flag 1).
    return Append(ResidentAttribute(0x30, FileNameContent(parent, name, nameSpace, fileAttributes), {}, 1));
}

RecordBuilder& RecordBuilder::ResidentData(uint32_t length) {
    // Resident data of `length` bytes, filled with 'x'.
    return Append(ResidentAttribute(0x80, ByteVector(length, 'x')));
}

RecordBuilder& RecordBuilder::NonResidentData(const Extents& extents, uint64_t size) {
    return Append(NonResidentAttribute(0x80, extents, size));
}

// With `large`, the entries are replaced by a 24-byte end entry with flags 0x03 whose last 8
// bytes, the subnode VCN, stay 0.
RecordBuilder& RecordBuilder::IndexRoot(const ByteVector& entries, uint32_t blockSize, bool large) {
    ByteVector nodeEntries = entries;
    if (large) {
        nodeEntries.assign(24, 0);
        PutLe(nodeEntries.data() + 8, 24, 2);
        nodeEntries[12] = 0x03;  // has a subnode, last
    }
    // The root content is the indexed type 0x30, collation 1, block size, and blocks in clusters
    // (blockSize / 512, so 0 when no size is given). After that comes a node header at 16 whose
    // entries start 16 bytes into it, with used and allocated sizes 16 + entries.
    ByteVector c(32 + nodeEntries.size(), 0);
    PutLe(c.data(), 0x30, 4);
    PutLe(c.data() + 4, 1, 4);
    PutLe(c.data() + 8, blockSize, 4);
    c[12] = uint8_t(blockSize / 512);
    PutLe(c.data() + 16, 16, 4);
    PutLe(c.data() + 20, 16 + nodeEntries.size(), 4);
    PutLe(c.data() + 24, 16 + nodeEntries.size(), 4);
    c[28] = large ? 1 : 0;
    std::memcpy(c.data() + 32, nodeEntries.data(), nodeEntries.size());
    return Append(ResidentAttribute(0x90, c, u"$I30"));
}

RecordBuilder& RecordBuilder::IndexAllocation(const Extents& extents, uint64_t bytes) {
    return Append(NonResidentAttribute(0xA0, extents, bytes, u"$I30"));
}

// Each 32-byte entry holds a type, length 32, a name offset of 26, and a reference with sequence 1
// at 16. The starting VCN and attribute id stay zero.
RecordBuilder& RecordBuilder::AttributeList(const std::vector<std::pair<uint32_t, uint32_t>>& typeAndRecord) {
    ByteVector c;
    for (const auto& [type, record] : typeAndRecord) {
        ByteVector e(32, 0);
        PutLe(e.data(), type, 4);
        PutLe(e.data() + 4, 32, 2);
        e[7] = 26;
        PutLe(e.data() + 16, record | (uint64_t(1) << 48), 8);
        c.insert(c.end(), e.begin(), e.end());
    }
    return Append(ResidentAttribute(0x20, c));
}

RecordBuilder& RecordBuilder::Raw(const ByteVector& bytes) { return Append(bytes); }

// Works on a copy, so the builder can be built again. The used size at 24 is next_ + 8, and the
// bytes at 510 and 1022 are saved at 50 and 52 before each is replaced by sequence number 1.
std::array<uint8_t, 1024> RecordBuilder::Build() const {
    std::array<uint8_t, 1024> out = bytes_;
    PutLe(&out[next_], 0xFFFFFFFF, 4);
    PutLe(&out[24], next_ + 8, 4);
    PutLe(&out[48], 1, 2);
    std::memcpy(&out[50], &out[510], 2);
    std::memcpy(&out[52], &out[1022], 2);
    PutLe(&out[510], 1, 2);
    PutLe(&out[1022], 1, 2);
    return out;
}

// The same boot sector goes to sector 0 and to the last sector. It records 512 bytes per sector, 1
// sector per cluster and sectors - 1 total sectors. The MFT cluster comes from the first extent,
// so that extent must exist and not be sparse. Byte 64 is 0xF6 (2^10 = 1024-byte records) and byte
// 68 is 8 clusters per index block.
SyntheticVolume::SyntheticVolume(uint64_t sectors, Extents extents, uint64_t mirror)
    : image(sectors * 512, 0), mftExtents(std::move(extents)), mirrorCluster(mirror) {
    for (uint64_t at : {uint64_t(0), sectors - 1}) {
        uint8_t* b = image.data() + at * 512;
        b[0] = 0xEB;
        b[1] = 0x52;
        b[2] = 0x90;
        std::memcpy(b + 3, "NTFS    ", 8);
        PutLe(b + 11, 512, 2);
        b[13] = 1;
        b[21] = 0xF8;
        PutLe(b + 40, sectors - 1, 8);
        PutLe(b + 48, mftExtents.front().first, 8);
        PutLe(b + 56, mirrorCluster, 8);
        b[64] = 0xF6;
        b[68] = 0x08;
        b[510] = 0x55;
        b[511] = 0xAA;
    }
}

// Lists each MFT sector in run order and marks sparse sectors as UINT64_MAX.
std::vector<uint64_t> SyntheticVolume::MftSectors() const {
    std::vector<uint64_t> sectors;
    for (const auto& [start, count] : mftExtents)
        for (uint64_t i = 0; i < count; ++i) sectors.push_back(start < 0 ? UINT64_MAX : uint64_t(start) + i);
    return sectors;
}

// Two sectors make a record; an odd last sector is ignored.
uint64_t SyntheticVolume::MftRecordCount() const { return MftSectors().size() / 2; }

void SyntheticVolume::PutRecord(uint32_t number, const std::array<uint8_t, 1024>& record) {
    const auto sectors = MftSectors();
    for (int half = 0; half < 2; ++half) {
        const uint64_t sector = sectors.at(2 * size_t(number) + half);
        if (sector == UINT64_MAX) continue;  // in a sparse run
        std::memcpy(image.data() + sector * 512, record.data() + half * 512, 512);
    }
}

// Copies `bytes` from the start of `sector`, spanning further sectors if it is longer than 512.
void SyntheticVolume::PutSectors(uint64_t sector, const ByteVector& bytes) {
    std::memcpy(image.data() + sector * 512, bytes.data(), bytes.size());
}

void SyntheticVolume::StandardMft() {
    uint64_t clusters = 0;
    for (const auto& e : mftExtents) clusters += e.second;
    // Record 0 is in use (flags 1), named "$MFT" under the root, and its data run list covers
    // every MFT extent with size clusters × 512.
    const auto mft = RecordBuilder(1).StandardInfo().FileName(5, u"$MFT", 3).NonResidentData(mftExtents, clusters * 512).Build();
    PutRecord(0, mft);
    // The mirror copy is written as 1024 contiguous bytes at mirrorCluster, outside the MFT sector
    // mapping.
    std::memcpy(image.data() + mirrorCluster * 512, mft.data(), mft.size());
    // The root is an in-use folder (flags 3), hidden and system (0x06), its own parent, with an
    // empty resident index and 4096-byte blocks.
    PutRecord(5, RecordBuilder(3)
                     .StandardInfo(0, 0, 0, 0x06)
                     .FileName(5, u".", 3, 0x10000006)
                     .IndexRoot(IndexEntries({}), 4096, false)
                     .Build());
}

std::string SyntheticVolume::Save() const {
    // The static counter gives each saved image in this process its own path.
    static int counter = 0;
    const std::string path = TempDir() + "/synthetic-" + std::to_string(counter++) + ".img";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return path;
}

}  // namespace tamsire::test
