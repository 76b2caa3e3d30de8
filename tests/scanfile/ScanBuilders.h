#pragma once
// Hand-built scans for the scan-file tests: a scanner with known volume
// parameters and an entry list with every kind of record a scan makes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fat/FatScanner.h"
#include "ntfs/NtfsScanner.h"
#include "scan/ProcessHost.h"

namespace tamsire::test {

inline EntryRecord MakeRecord(uint32_t id, uint32_t parent, bool folder, uint64_t size = 0) {
    EntryRecord r;
    r.id = id;
    r.parentId = parent;
    r.attributes = folder ? kAttrFolder : kAttrArchive;
    r.size = size;
    r.firstCluster = id * 3 + 1;
    r.accessed = {0, 0x5A21 + id};
    r.modified = {0x6000 + id, 0x5A21 + id};
    r.created = {0x5000 + id, 0x5A20 + id};
    return r;
}

// Adds the records of a small tree under `root`: existing and deleted
// folders, a marked file, a partly marked folder, an empty name, names
// outside the BMP and with an unpaired surrogate, an orphan.
inline void AddSampleEntries(ProcessHost& host, uint32_t root, uint32_t firstId) {
    uint32_t id = firstId;
    const uint32_t docs = id++;
    EntryRecord r = MakeRecord(docs, root, true);
    r.markState = kPartlyMarked;
    host.AddEntry(r, u"Documents");
    r = MakeRecord(id++, docs, false, 18000);
    r.markState = kMarked;
    r.deleted = 1;
    host.AddEntry(r, u"Report 2024.docx");
    host.AddEntry(MakeRecord(id++, docs, false, 700), u"notes \U0001F4DD.txt");
    const uint32_t gone = id++;
    r = MakeRecord(gone, root, true);
    r.deleted = 1;
    host.AddEntry(r, u"Old Stuff");
    r = MakeRecord(id++, gone, false, uint64_t(5) << 32 | 7);  // larger than 4 GiB
    r.deleted = 1;
    host.AddEntry(r, u"");
    r = MakeRecord(id++, gone, false, 1);
    r.deleted = 1;
    host.AddEntry(r, std::u16string(u"bad") + char16_t(0xD800) + u"name");
    host.AddEntry(MakeRecord(id++, 0x7777, true), u"orphan folder");
    host.AddEntry(MakeRecord(id++, root, false, 300), std::u16string(255, u'L'));
}

// Records of the list with the fields a scan file keeps, for comparing.
inline void ExpectSameStoredFields(const EntryList& a, const EntryList& b) {
    ASSERT_EQ(a.Size(), b.Size());
    for (size_t i = 0; i < a.Size(); ++i) {
        const EntryRecord& x = a[i];
        const EntryRecord& y = b[i];
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.parentId, y.parentId);
        EXPECT_EQ(x.size, y.size);
        EXPECT_EQ(x.firstCluster, y.firstCluster);
        EXPECT_EQ(x.attributes, y.attributes);
        EXPECT_EQ(x.accessed.high, y.accessed.high);
        EXPECT_EQ(x.modified, y.modified);
        EXPECT_EQ(x.created, y.created);
        EXPECT_EQ(x.markState, y.markState);
        EXPECT_EQ(x.deleted, y.deleted);
        EXPECT_EQ(x.inTree, y.inTree);
    }
}

// A finished FAT scan: the scanner is the host's current one.
inline CFatScanner& MakeFatScan(ProcessHost& host) {
    auto owned = std::make_unique<CFatScanner>();
    CFatScanner& s = *owned;
    host.App().scanner = std::move(owned);
    s.driveCode = 2;
    s.sectorsPerCluster = 8;
    s.fatType = 2;
    s.volumeStart = 63;
    s.linkingMode = kLinkFatCopy2;
    s.sectorsPerFat = 1009;
    s.rootCluster = 2;
    s.reservedSectors = 32;
    s.rootDirSectors = 0;
    host.CreateRootEntry();
    AddSampleEntries(host, kFatRootId, 2);
    s.totals.entryCount = uint32_t(host.Entries().Size());
    s.totals.folderCount = 4;
    s.totals.fileCount = s.totals.entryCount - 4;
    s.totals.totalBytes = 12345;
    return s;
}

inline CNtfsScanner& MakeNtfsScan(ProcessHost& host) {
    auto owned = std::make_unique<CNtfsScanner>();
    CNtfsScanner& s = *owned;
    host.App().scanner = std::move(owned);
    s.driveCode = 5;
    s.sectorsPerCluster = 8;
    s.mftStartSector = 6291456;
    s.mftMirrorStartSector = 16;
    s.mftRuns = {{0, 512, 786432, 3, 'S'}, {0, 256, 0xFFFF00, 3, 'M'}, {0, 64, 0, 0, 'M'}};
    s.mftLengthSectors = 832;
    host.CreateRootEntry();
    AddSampleEntries(host, kNtfsRootId, 64);
    s.totals.entryCount = uint32_t(host.Entries().Size());
    return s;
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace tamsire::test
