#include "VolumeTable.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <vector>

#include "SectorReader.h"

namespace tamsire {

namespace {

std::array<std::optional<VolumeSource>, VolumeTable::kMaxVolumes>& Rows() {
    static std::array<std::optional<VolumeSource>, VolumeTable::kMaxVolumes> rows;
    return rows;
}

// Whole disks as /sys/block lists them, sorted, skipping virtual devices.
std::vector<std::string> WholeDisks() {
    std::vector<std::string> disks;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/block", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("loop") || name.starts_with("ram") || name.starts_with("zram") ||
            name.starts_with("sr"))
            continue;
        disks.push_back("/dev/" + name);
    }
    std::sort(disks.begin(), disks.end());
    return disks;
}

}  // namespace

std::optional<uint8_t> VolumeTable::Register(const VolumeSource& source) {
    auto& rows = Rows();
    for (int code = 0; code < kMaxVolumes; ++code) {
        const auto& row = rows[code];
        if (row && row->path == source.path && row->byteOffset == source.byteOffset) {
            rows[code] = source;
            CloseVolumes();
            return static_cast<uint8_t>(code);
        }
    }
    for (int code = 0; code < kMaxVolumes; ++code) {
        if (!rows[code]) {
            rows[code] = source;
            return static_cast<uint8_t>(code);
        }
    }
    return std::nullopt;
}

void VolumeTable::Assign(uint8_t code, const VolumeSource& source) {
    if (code < kMaxVolumes) {
        Rows()[code] = source;
        CloseVolumes();
    }
}

void VolumeTable::Forget(uint8_t code) {
    if (code < kMaxVolumes) {
        Rows()[code].reset();
        CloseVolumes();
    }
}

void VolumeTable::Reset() {
    for (auto& row : Rows()) row.reset();
    CloseVolumes();
}

std::optional<VolumeSource> VolumeTable::Lookup(uint8_t code) {
    if (code < kMaxVolumes) return Rows()[code];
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
