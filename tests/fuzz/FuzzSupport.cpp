/*
 * Serves the fuzz targets by building their inputs on real fixture images. Each base image is
 * unpacked once and cached. A patch input is decoded into a PatchedSource that lays changed
 * 512-byte chunks over the shared base. The scan helpers put that source at drive code 0, scan it,
 * print the entries to /dev/null and then forget the volume. BaseImage and ContentChunks keep
 * static maps for the whole process, so the references they hand out stay valid, and every
 * TempFolder is made under one root folder created on first use.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cli/EntryTsv.h"
#include "drives/ScanStart.h"
#include "recover/FileConditions.h"
#include "scan/EntryFormat.h"
#include "scan/SectorReader.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"

namespace tamsire::fuzz {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "fuzz support: %s\n", what.c_str());
    std::abort();
}

// Reads gzip's whole output through a pipe; a failed exit status or an empty result aborts.
std::string Unpack(const std::string& name) {
    const fs::path packed = fs::path(TAMSIRE_FIXTURES) / (name + ".gz");
    if (!fs::exists(packed)) Die("missing fixture " + packed.string());
    FILE* pipe = ::popen(("gzip -dc '" + packed.string() + "'").c_str(), "r");
    if (!pipe) Die("cannot run gzip");
    std::string bytes;
    char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) bytes.append(buf, got);
    if (::pclose(pipe) != 0 || bytes.empty()) Die("cannot unpack " + packed.string());
    return bytes;
}

// A chunk worth aiming at: not one byte repeated (free space, a wiped log)
// and not plain text (the fixtures' file contents).
bool IsContent(std::string_view chunk) {
    // Callers always pass full 512-byte chunks, so front() has a byte to read. An all-zero chunk
    // gives false, a chunk holding a 0x01 byte gives true, and pure ASCII text gives false.
    if (chunk.find_first_not_of(chunk.front()) == std::string_view::npos) return false;
    for (unsigned char c : chunk)
        if ((c < 32 || c > 126) && c != '\t' && c != '\n' && c != '\r') return true;
    return false;
}

uint32_t Pos24(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16; }

}  // namespace

const std::string& BaseImage(const std::string& name) {
    static std::map<std::string, std::string> images;
    auto it = images.find(name);
    if (it == images.end()) it = images.emplace(name, Unpack(name)).first;
    return it->second;
}

const std::vector<uint64_t>& ContentChunks(const std::string& name) {
    static std::map<std::string, std::vector<uint64_t>> lists;
    auto it = lists.find(name);
    if (it != lists.end()) return it->second;
    const std::string& image = BaseImage(name);
    std::vector<uint64_t> chunks;
    // Only whole 512-byte chunks are tested, so a short tail of the image is never a target.
    for (uint64_t i = 0; (i + 1) * 512 <= image.size(); ++i)
        if (IsContent(std::string_view(image).substr(i * 512, 512))) chunks.push_back(i);
    // Falls back to chunk 0 so that PatchedImage's modulo by content.size() never divides by zero.
    if (chunks.empty()) chunks.push_back(0);
    return lists.emplace(name, std::move(chunks)).first->second;
}

PatchedSource::PatchedSource(const std::string& base, uint32_t sectorSize)
    : base_(base), size_(base.size()), sectorSize_(sectorSize) {}

void PatchedSource::Patch(uint64_t offset, std::span<const uint8_t> bytes) {
    while (!bytes.empty() && offset < size_) {
        const uint64_t chunk = offset / kChunk;
        // A chunk is copied from the base only when it is first written; unpatched chunks are read
        // from the base in place.
        auto it = changed_.find(chunk);
        if (it == changed_.end()) {
            const uint64_t start = chunk * kChunk;
            // The last chunk of the base can be shorter than kChunk.
            const size_t length = size_t(std::min<uint64_t>(kChunk, base_.size() - start));
            it = changed_.emplace(chunk, base_.substr(size_t(start), length)).first;
        }
        const size_t within = size_t(offset % kChunk);
        const size_t take = std::min(bytes.size(), it->second.size() - within);
        if (take == 0) break;
        std::memcpy(it->second.data() + within, bytes.data(), take);
        bytes = bytes.subspan(take);
        offset += take;
    }
}

// Patches past the cut stay in changed_, but ReadAt never returns bytes at or after size_.
void PatchedSource::Cut(uint64_t size) { size_ = std::min<uint64_t>(size, base_.size()); }

bool PatchedSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    // Written as count > size_ - offset so that offset + count cannot overflow.
    if (offset > size_ || count > size_ - offset) return false;
    if (count == 0) return true;
    auto* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, base_.data() + offset, count);
    const uint64_t end = offset + count;
    // The base bytes are copied first, then each changed chunk overlapping [offset, end) is laid
    // over them. For offset 1000 and count 100, chunk 1 supplies out[0..24) and chunk 2 supplies
    // out[24..100).
    for (auto it = changed_.lower_bound(offset / kChunk); it != changed_.end() && it->first * kChunk < end; ++it) {
        const uint64_t start = it->first * kChunk;
        const uint64_t from = std::max(start, offset);
        const uint64_t to = std::min<uint64_t>(start + it->second.size(), end);
        if (from < to) std::memcpy(out + (from - offset), it->second.data() + (from - start), size_t(to - from));
    }
    return true;
}

std::shared_ptr<PatchedSource> PatchedImage(std::span<const uint8_t> input, const std::vector<std::string>& bases,
                                            std::string* chosen) {
    // bases must not be empty.
    const std::string& name = bases[input.empty() ? 0 : input[0] % bases.size()];
    if (chosen) *chosen = name;
    const std::string& base = BaseImage(name);
    auto source = std::make_shared<PatchedSource>(base);
    // For a 1048576-byte base and byte 0xC0, the size is 1048576/65 = 16131, times 1, rounded down
    // to 512, giving 15872.
    if (input.size() >= 2 && input[1] >= 0xC0) source->Cut(base.size() / 65 * (input[1] - 0xBF) / 512 * 512);
    const std::vector<uint64_t>& content = ContentChunks(name);
    // Kept at least 1 so that the modulo below is defined even for a base under 512 bytes.
    const uint64_t totalChunks = std::max<uint64_t>(1, base.size() / 512);
    size_t at = 2;
    std::vector<uint8_t> fill;
    // A trailing header shorter than 5 bytes is ignored, and a patch's data is clipped to the
    // bytes that are left.
    while (at + 5 <= input.size()) {
        const uint8_t op = input[at];
        const uint32_t pos = Pos24(&input[at + 1]);
        const uint8_t lengthByte = input[at + 4];
        const size_t length = std::min<size_t>(lengthByte, input.size() - (at + 5));
        const auto data = input.subspan(at + 5, length);
        at += 5 + length;
        // For pos 0xA05 (2565), the chunk index is 5 and the byte within it is 5. With op bit 0
        // set, the offset is 2565; with it clear, the offset is content[5 % size] * 512 + 5.
        const uint64_t chunk = (op & 1) ? (pos >> 9) % totalChunks : content[(pos >> 9) % content.size()];
        const uint64_t offset = chunk * 512 + (pos & 511);
        if (op & 2) {
            // The fill length comes from the unclipped length byte. An empty data span fills with
            // zeros.
            fill.assign((size_t(lengthByte) + 1) * 16, data.empty() ? 0 : data[0]);
            source->Patch(offset, fill);
        } else {
            source->Patch(offset, data);
        }
    }
    return source;
}

bool ScanSource(ProcessHost& host, std::shared_ptr<ByteSource> source) {
    // The size is read before the source is moved into the volume table.
    const uint64_t bytes = source->Size();
    VolumeTable::Assign(0, VolumeSource{"fuzz-input.img", 0, 0}, std::move(source));
    ScanTarget target;
    target.driveCode = 0;
    target.fileSystem = ProbeVolume(0);
    // Any bytes past the last whole sector are not counted.
    target.totalSectors = bytes / kSectorSize;
    return RunScan(host, target);
}

void PrintEntries(const AppState& app, const EntryList& entries) {
    // Opened once and kept open for the rest of the process.
    static FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) Die("cannot open /dev/null");
    WriteTsv(sink, entries, DateStyleOf(app));
}

void ScanPrintAndForget(std::span<const uint8_t> input, const std::vector<std::string>& bases) {
    AppState app;
    QuietHost host(app);
    if (ScanSource(host, PatchedImage(input, bases))) {
        ComputeConditions(app, host.Entries());
        PrintEntries(app, host.Entries());
    }
    // Runs whether or not the scan succeeded, so the next input finds slot 0 empty.
    VolumeTable::Forget(0);
}

namespace {
// The process's own temporary folder, removed with all it holds when the
// process exits normally (a crash leaves it for a look).
struct TempRoot {
    std::string path;
    TempRoot() {
        const char* dir = std::getenv("TMPDIR");
        // An empty TMPDIR is treated as unset.
        const fs::path base = dir && *dir ? fs::path(dir) : fs::temp_directory_path();
        std::string pattern = (base / "tamsire-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in pattern in place.
        if (!::mkdtemp(pattern.data())) Die("cannot make a temporary folder");
        path = pattern;
    }
    ~TempRoot() {
        std::error_code ec;
        // Uses the error_code overload so that cleanup never throws from the destructor.
        fs::remove_all(path, ec);
    }
};
}  // namespace

std::string TempParent() {
    // Made on the first call; its destructor removes the root with everything in it at normal
    // exit.
    static const TempRoot root;
    return root.path;
}

TempFolder::TempFolder() {
    // The counter gives each TempFolder in the process a distinct run folder name.
    static uint64_t counter = 0;
    path_ = TempParent() + "/run" + std::to_string(counter++);
    std::error_code ec;
    fs::create_directory(path_, ec);
    if (ec) Die("cannot make " + path_ + ": " + ec.message());
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace tamsire::fuzz
