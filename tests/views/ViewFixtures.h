/*
 * Gives view tests EntryRecords for folders and files, each made from an id, a parent id and a
 * deleted flag, plus a VolumeScanner whose kind and access-date answer are fixed when it is
 * constructed.
 */
#pragma once
// Small entry lists for the view tests, built the way a scan adds entries.

#include <string>

#include "scan/AppState.h"
#include "scan/EntryList.h"
#include "scan/VolumeScanner.h"

namespace tamsire::test {

class FakeScanner : public VolumeScanner {
public:
    FakeScanner(FileSystemKind kind, bool keepsAccessDate) : kind_(kind), keepsAccessDate_(keepsAccessDate) {}
    FileSystemKind Kind() const override { return kind_; }
    bool KeepsAccessDate() const override { return keepsAccessDate_; }

private:
    FileSystemKind kind_;
    bool keepsAccessDate_;
};

// Other fields keep EntryRecord's defaults; a flag of true is stored as deleted = 1.
inline EntryRecord Folder(uint32_t id, uint32_t parent, bool deleted = false) {
    EntryRecord r;
    r.id = id;
    r.parentId = parent;
    r.attributes = kAttrFolder;
    r.deleted = deleted ? 1 : 0;
    return r;
}

// Carries kAttrArchive rather than kAttrFolder, so tree code sees it as a file and never as a
// parent.
inline EntryRecord File(uint32_t id, uint32_t parent, uint64_t size = 0, bool deleted = false) {
    EntryRecord r;
    r.id = id;
    r.parentId = parent;
    r.attributes = kAttrArchive;
    r.size = size;
    r.deleted = deleted ? 1 : 0;
    return r;
}

}  // namespace tamsire::test
