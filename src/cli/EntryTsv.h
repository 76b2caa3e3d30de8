#pragma once
// Prints an entry list as tab-separated text, one line per record.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scan/EntryFormat.h"
#include "scan/EntryList.h"

namespace tamsire {

// Gives the path of record after record, from the root down, joined with
// "/"; the root's own path is empty and a record whose parent is not listed
// starts its own path. Parents that form a ring are cut where the first
// record (in list order) that leads into the ring enters it.
//
// Only the path of the folder last asked about is kept, as a stack of its
// folders: a record costs the levels by which its folder differs from the
// last one, so a list in tree order costs its length, and memory grows with
// the depth of the tree, never with depth times entries.
class EntryPathWalker {
public:
    explicit EntryPathWalker(const EntryList& entries);
    // The path of record `index`; valid until the next call.
    const std::string& PathOf(size_t index);

private:
    static constexpr size_t kNone = EntryList::npos;
    void MoveTo(size_t folder);
    void Push(size_t folder);

    const EntryList& entries_;
    std::vector<size_t> parent_;   // the folder a record's path hangs from, or kNone
    std::vector<uint32_t> depth_;  // levels above the record in its path
    std::vector<size_t> stack_;    // the folders of `current_`, top last
    std::vector<size_t> lengths_;  // length of `current_` with stack_[k] as its last folder
    std::vector<size_t> climb_;    // reused by MoveTo
    std::string current_;
    std::string path_;
};

// The path of every record, as EntryPathWalker gives them. Keeps them all:
// for small lists; output walks records with EntryPathWalker instead.
std::vector<std::string> EntryPaths(const EntryList& entries);

// Writes the header line and one line per record (all of them, or the
// given indices in that order), in pieces of some 64 KiB.
void WriteTsv(std::FILE* out, const EntryList& entries, DateStyle style);
void WriteTsv(std::FILE* out, const EntryList& entries, DateStyle style, const std::vector<size_t>& which);

// The condition column's word: "good", "partial", "overwritten", "unknown",
// or "" for existing files and folders.
const char* ConditionKeyword(FileCondition condition);

// A name with tab, newline and backslash escaped as \t, \n and \\, and "/"
// and the other control characters as \xHH, so that a name can pass neither
// for another column nor for more levels of a path.
std::string EscapeTsv(const std::string& text);

}  // namespace tamsire
