#pragma once
// A small scanned tree for the browsing tests, built through the process
// host as a scan would build it.

#include <string>

#include "scan/AppState.h"
#include "scan/ProcessHost.h"

namespace tamsire::test {

class FakeScanner : public VolumeScanner {
public:
    explicit FakeScanner(FileSystemKind kind) : kind_(kind) {}
    FileSystemKind Kind() const override { return kind_; }

private:
    FileSystemKind kind_;
};

// A DOS date word.
inline uint32_t DosDate(int year, int month, int day) {
    return static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Adds a record through the host and counts it in the scanner's totals.
inline void AddTestEntry(ProcessHost& host, uint32_t id, uint32_t parentId, const std::u16string& name, bool folder,
                         bool deleted = false, uint64_t size = 0, uint32_t modifiedDate = 0) {
    EntryRecord r;
    r.id = id;
    r.parentId = parentId;
    r.attributes = folder ? kAttrFolder : kAttrArchive;
    r.deleted = deleted ? 1 : 0;
    r.size = folder ? 0 : size;
    r.modified.high = modifiedDate;
    r.accessed.high = modifiedDate;
    r.created.high = modifiedDate;
    ScanTotals& t = host.App().scanner->totals;
    t.entryCount += 1;
    if (folder) {
        t.folderCount += 1;
    } else {
        t.fileCount += 1;
        t.totalBytes += r.size;
    }
    host.AddEntry(r, name);
}

// Root(0)
//   docs(2)/ a.doc(3, deleted, 1000)  old(4, deleted)/ deep(5)/ b.TXT(6, 2048)
//   pics(7)/ c.jpg(8, deleted, 300)
//   empty(9)/
//   readme(10, 50)   c.tar.txt(11, 70)
inline void BuildSmallTree(ProcessHost& host) {
    host.App().scanner = std::make_unique<FakeScanner>(FileSystemKind::Fat);
    host.CreateRootEntry();
    host.App().scanner->totals = {1, 1, 0, 0};
    AddTestEntry(host, 2, 0, u"docs", true);
    AddTestEntry(host, 3, 2, u"a.doc", false, true, 1000);
    AddTestEntry(host, 4, 2, u"old", true, true);
    AddTestEntry(host, 5, 4, u"deep", true);
    AddTestEntry(host, 6, 5, u"b.TXT", false, false, 2048);
    AddTestEntry(host, 7, 0, u"pics", true);
    AddTestEntry(host, 8, 7, u"c.jpg", false, true, 300);
    AddTestEntry(host, 9, 0, u"empty", true);
    AddTestEntry(host, 10, 0, u"readme", false, false, 50);
    AddTestEntry(host, 11, 0, u"c.tar.txt", false, false, 70);
}

}  // namespace tamsire::test
