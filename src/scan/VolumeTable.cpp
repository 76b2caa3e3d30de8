/*
 * Keeps up to 128 registered volume rows in one process-wide array and works out whole-disk codes
 * from /sys/block on each lookup. Every call that changes a row goes through Changed, which bumps
 * the generation and closes what was opened, so a reader holding a source for a code can notice
 * the change.
 */
#include "VolumeTable.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <vector>

#include "SectorReader.h"

namespace tamsire {

namespace {

struct Row {
    VolumeSource source;
    std::shared_ptr<ByteSource> held;
};

// A function-local static, so the table exists at first use whatever the initialisation order;
// every row starts empty.
std::array<std::optional<Row>, VolumeTable::kMaxVolumes>& Rows() {
    static std::array<std::optional<Row>, VolumeTable::kMaxVolumes> rows;
    return rows;
}

uint64_t& GenerationCounter() {
    static uint64_t generation = 1;
    return generation;
}

// Every change of a row ends what was opened for it.
void Changed() {
    ++GenerationCounter();
    CloseVolumes();
}

// Whole disks as /sys/block lists them, sorted, skipping virtual devices.
std::vector<std::string> WholeDisks() {
    std::vector<std::string> disks;
    std::error_code ec;
    // With the error_code overload, an unreadable /sys/block gives an empty list instead of
    // throwing, and every code from 128 up then looks unknown.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/block", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("loop") || name.starts_with("ram") || name.starts_with("zram") ||
            name.starts_with("sr"))
            continue;
        disks.push_back("/dev/" + name);
    }
    // Sorting numbers the disks by name: with sda and sdb present, 128 is /dev/sda and 129 is
    // /dev/sdb.
    std::sort(disks.begin(), disks.end());
    return disks;
}

}  // namespace

std::optional<uint8_t> VolumeTable::Register(const VolumeSource& source, std::shared_ptr<ByteSource> held) {
    auto& rows = Rows();
    for (int code = 0; code < kMaxVolumes; ++code) {
        const auto& row = rows[code];
        // A row with the same path and offset is overwritten, so opening the same image again
        // keeps its code but takes the new length and held source.
        if (row && row->source.path == source.path && row->source.byteOffset == source.byteOffset) {
            rows[code] = Row{source, std::move(held)};
            Changed();
            return static_cast<uint8_t>(code);
        }
    }
    for (int code = 0; code < kMaxVolumes; ++code) {
        if (!rows[code]) {
            rows[code] = Row{source, std::move(held)};
            Changed();
            return static_cast<uint8_t>(code);
        }
    }
    return std::nullopt;
}

void VolumeTable::Assign(uint8_t code, const VolumeSource& source, std::shared_ptr<ByteSource> held) {
    if (code < kMaxVolumes) {
        Rows()[code] = Row{source, std::move(held)};
        Changed();
    }
}

void VolumeTable::Forget(uint8_t code) {
    if (code < kMaxVolumes) {
        Rows()[code].reset();
        Changed();
    }
}

void VolumeTable::Reset() {
    for (auto& row : Rows()) row.reset();
    Changed();
}

std::shared_ptr<ByteSource> VolumeTable::HeldSource(uint8_t code) {
    if (code < kMaxVolumes && Rows()[code]) return Rows()[code]->held;
    return nullptr;
}

uint64_t VolumeTable::Generation() { return GenerationCounter(); }

std::optional<VolumeSource> VolumeTable::Lookup(uint8_t code) {
    if (code < kMaxVolumes) {
        if (const auto& row = Rows()[code]) return row->source;
        return std::nullopt;
    }
    // The list is read anew on each lookup, so adding or removing a disk moves the codes of the
    // disks sorted after it.
    const auto disks = WholeDisks();
    const size_t number = code - kMaxVolumes;
    if (number < disks.size()) return VolumeSource{disks[number], 0, 0};
    return std::nullopt;
}

std::string VolumeTable::PathOf(uint8_t code) {
    auto source = Lookup(code);
    return source ? source->path : std::string();
}

}  // namespace tamsire
