#pragma once
// The condition of every deleted file: how much of its data is still where
// it was, judged from the volume's allocation data (the FAT, NTFS's
// $Bitmap) by the same readers and the same rules recovery uses, so that a
// file called Good comes back whole and one whose first cluster another
// file owns is never called Good.

#include <cstdint>

#include "exfat/ExFatScanner.h"
#include "scan/AppState.h"
#include "scan/EntryList.h"

namespace tamsire {

class ExFatFileReader;
class FatFileReader;
class NtfsFileReader;

// Sets the condition of every deleted file of `entries` (scanned from
// `app.scanner`'s volume); existing files and folders get none. With no
// source to read (a scan file whose source is not there) deleted files are
// Unknown.
void ComputeConditions(AppState& app, EntryList& entries);

// Every deleted file Unknown, every other entry none.
void MarkConditionsUnknown(EntryList& entries);

// The condition one reader gives a deleted file.
FileCondition FatCondition(FatFileReader& reader, const EntryRecord& file);
FileCondition NtfsCondition(NtfsFileReader& reader, const EntryRecord& file);
FileCondition ExFatCondition(ExFatFileReader& reader, CExFatScanner& scanner, const EntryRecord& file);

}  // namespace tamsire
