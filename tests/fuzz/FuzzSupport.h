#pragma once
// What the fuzz targets share: real base images from tests/fixtures held in
// memory once per process, and "patch-style" inputs that change a few bytes
// of such an image, so that a mutated input still reaches the scanners'
// deep code (a random blob is refused at the boot sector).
//
// A patch input is:
//   byte 0   which base image (modulo the target's count of bases)
//   byte 1   0x00-0xBF: the image keeps its length; 0xC0-0xFF: it is cut
//            to (byte - 0xBF) / 65 of it (a short source)
//   then patches, each [op][pos: 3 bytes LE][len][len bytes of data]:
//     op bit 0 clear: pos picks a byte in the base's "content" (its 512-byte
//       chunks that are neither uniform nor plain text: boot sectors, FATs,
//       directories, MFT records, index buffers), so most patches land on
//       structures; bit 0 set: pos picks a byte of the whole image.
//     op bit 1 set: the data's first byte is repeated (len + 1) * 16 times
//       (wiping or filling a range, e.g. a stretch of FAT).
// The empty input and "b 00" are the pristine bases.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "scan/ByteSource.h"
#include "scan/ProcessHost.h"

namespace tamsire::fuzz {

// The unpacked bytes of tests/fixtures/<name>.gz, read once per process
// (aborts when the fixture is missing: a target without its base tests nothing).
const std::string& BaseImage(const std::string& name);

// A base image seen through a set of patches; the base is never copied.
class PatchedSource final : public ByteSource {
public:
    PatchedSource(const std::string& base, uint32_t sectorSize = 512);
    // Writes `bytes` at `offset` (bytes past the end are dropped).
    void Patch(uint64_t offset, std::span<const uint8_t> bytes);
    // Makes the source `size` bytes long (never longer than the base).
    void Cut(uint64_t size);

    bool ReadAt(uint64_t offset, void* buffer, size_t count) override;
    uint64_t Size() const override { return size_; }
    uint32_t SectorSize() const override { return sectorSize_; }
    std::string Kind() const override { return "IMAGE"; }

private:
    static constexpr size_t kChunk = 512;
    const std::string& base_;
    uint64_t size_;
    uint32_t sectorSize_;
    std::map<uint64_t, std::string> changed_;  // chunk number -> its patched bytes
};

// The content chunks of a base (see above), computed once per base.
const std::vector<uint64_t>& ContentChunks(const std::string& name);

// Builds the patched source an input describes over one of `bases`.
// `chosen` receives the name of the base it picked.
std::shared_ptr<PatchedSource> PatchedImage(std::span<const uint8_t> input, const std::vector<std::string>& bases,
                                            std::string* chosen = nullptr);

// A host that keeps nothing and never stops: the scanners' and loaders'
// messages are not what the fuzzer looks at.
class QuietHost final : public ProcessHost {
public:
    explicit QuietHost(AppState& app) : ProcessHost(app) {}
    int AddLogEntry(std::u16string_view, std::u16string_view, std::u16string_view, int) override { return ++rows_; }
    void BeginProgress(uint32_t, std::optional<std::u16string>) override { progress_ = true; }
    void StepProgress() override {}
    void SetProgressCaption(std::u16string_view) override {}
    void EndProgress() override { progress_ = false; }
    bool HasProgress() const override { return progress_; }
    bool PumpWaitingMessages() override { return true; }
    void ShowMessage(std::u16string_view) override {}

private:
    int rows_ = 0;
    bool progress_ = false;
};

// Puts `source` in the volume table at drive code 0 and scans it as the
// command-line tool does (the file system as the probe names it). Returns
// what RunScan returned.
bool ScanSource(ProcessHost& host, std::shared_ptr<ByteSource> source);

// Writes the list as `tamsire scan --tsv` does (paths from parent chains,
// names, dates, conditions) into /dev/null: a list whose links are
// inconsistent shows up here rather than only in the tool's output.
void PrintEntries(const AppState& app, const EntryList& entries);

// What the scan targets do with an input: scan one of `bases` patched by
// it, work out the deleted files' conditions and print the list, as
// `tamsire scan --tsv` does.
void ScanPrintAndForget(std::span<const uint8_t> input, const std::vector<std::string>& bases);

// A fresh private folder below $TMPDIR (or /tmp), removed with everything
// in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The folder every TempFolder is made in, for the checks that nothing is
// written beside it.
std::string TempParent();

}  // namespace tamsire::fuzz
