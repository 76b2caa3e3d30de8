#pragma once
// Reads a file's data from whichever volume the scan came from: the one
// way recovery, `tamsire cat` and the preview get at a found file's bytes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DataSink.h"
#include "scan/EntryRecord.h"
#include "scan/VolumeScanner.h"

namespace tamsire {

class ExFatFileReader;
class FatFileReader;
class NtfsFileReader;

class EntryReader {
public:
    explicit EntryReader(VolumeScanner& scanner);
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    ReadReport Read(const EntryRecord& r, DataSink& sink);
    // Named streams exist on NTFS only.
    std::vector<std::u16string> StreamNames(const EntryRecord& r);
    // "" is the file's data; on FAT no other stream exists.
    ReadReport ReadStream(const EntryRecord& r, std::u16string_view stream, DataSink& sink);

private:
    std::unique_ptr<NtfsFileReader> ntfs_;
    std::unique_ptr<FatFileReader> fat_;
    std::unique_ptr<ExFatFileReader> exfat_;
};

}  // namespace tamsire
