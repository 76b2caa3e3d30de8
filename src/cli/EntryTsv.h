#pragma once
// Prints an entry list as tab-separated text, one line per record.

#include <cstdio>
#include <string>
#include <vector>

#include "scan/EntryFormat.h"
#include "scan/EntryList.h"

namespace tamsire {

// The path of every record from the root down, joined with "/"; the root's
// own path is empty. A record whose parent is not listed starts its own path.
std::vector<std::string> EntryPaths(const EntryList& entries);

// Writes the header line and one line per record (all of them, or the
// given indices in that order).
void WriteTsv(std::FILE* out, const EntryList& entries, DateStyle style);
void WriteTsv(std::FILE* out, const EntryList& entries, DateStyle style, const std::vector<size_t>& which);

// The condition column's word: "good", "partial", "overwritten", "unknown",
// or "" for existing files and folders.
const char* ConditionKeyword(FileCondition condition);

// A name with tab, newline and backslash escaped.
std::string EscapeTsv(const std::string& text);

}  // namespace tamsire
