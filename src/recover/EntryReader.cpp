/*
 * Chooses one file-system reader from the scanner's kind when the object is built, then forwards
 * every call to it. Exactly one of the three pointers is set, and any kind other than NTFS or
 * exFAT gets the FAT reader.
 */
#include "EntryReader.h"

#include "ExFatFileReader.h"
#include "FatFileReader.h"
#include "NtfsFileReader.h"
#include "RecoverTexts.h"
#include "scan/TextUtil.h"

namespace tamsire {

EntryReader::EntryReader(VolumeScanner& scanner) {
    // The static casts depend on Kind() matching the scanner's actual class.
    if (scanner.Kind() == FileSystemKind::Ntfs)
        ntfs_ = std::make_unique<NtfsFileReader>(static_cast<CNtfsScanner&>(scanner));
    else if (scanner.Kind() == FileSystemKind::ExFat)
        exfat_ = std::make_unique<ExFatFileReader>(static_cast<CExFatScanner&>(scanner));
    else
        fat_ = std::make_unique<FatFileReader>(static_cast<CFatScanner&>(scanner));
}

EntryReader::~EntryReader() = default;

ReadReport EntryReader::Read(const EntryRecord& r, DataSink& sink) {
    if (ntfs_) return ntfs_->Read(r, sink);
    return exfat_ ? exfat_->Read(r, sink) : fat_->Read(r, sink);
}

std::vector<std::u16string> EntryReader::StreamNames(const EntryRecord& r) {
    return ntfs_ ? ntfs_->StreamNames(r) : std::vector<std::u16string>{};
}

ReadReport EntryReader::ReadStream(const EntryRecord& r, std::u16string_view stream, DataSink& sink) {
    if (ntfs_) return ntfs_->ReadStream(r, stream, sink);
    // Without NTFS, only the empty stream name (the file's data) can be read; any other name gets
    // a report with `failure` set and nothing written.
    if (stream.empty()) return Read(r, sink);
    ReadReport report;
    report.failure = FromUtf8("named streams exist on NTFS volumes only");
    return report;
}

}  // namespace tamsire
