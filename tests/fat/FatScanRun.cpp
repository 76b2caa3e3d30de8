/*
 * Scans an image file as a FAT volume and turns the result into strings that tests compare. The
 * constructor maps the image to a drive code and runs RunScan through the recording host, which
 * keeps the entries and log rows. Paths, Find, Rows and LogRows then only read the host. CopyImage
 * and PatchFile let a test damage a private copy before scanning it.
 */
#include "FatScanRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/EntryTsv.h"
#include "drives/ScanStart.h"
#include "scan/TextUtil.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"
#include "support/Fixtures.h"

namespace tamsire::test {

FatScanRun::FatScanRun(const std::string& image, int stopAfterPumps) {
    // Code 7 ties this table slot to target.driveCode below, and the two must match.
    VolumeTable::Assign(7, VolumeSource{image, 0, 0});
    ScanTarget target;
    target.driveCode = 7;
    target.fileSystem = "FAT";
    // Counted in 512-byte units, so the division drops a trailing partial sector.
    target.totalSectors = std::filesystem::file_size(image) / 512;
    host.stopAfterPumps = stopAfterPumps;
    found = RunScan(host, target);
}

std::vector<std::string> FatScanRun::Paths() const { return EntryPaths(host.Entries()); }

// A linear search in which the first match wins.
size_t FatScanRun::Find(const std::string& path) const {
    const auto paths = Paths();
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i] == path) return i;
    return std::string::npos;
}

std::vector<std::string> FatScanRun::Rows() const {
    const auto paths = Paths();
    std::vector<std::string> rows;
    const EntryList& list = host.Entries();
    for (size_t i = 0; i < list.Size(); ++i) {
        const EntryRecord& r = list[i];
        // Paths follow list order, so paths[i] belongs to list[i].
        rows.push_back(std::to_string(r.id) + " " + std::to_string(r.parentId) + " " +
                       (r.IsFolder() ? "folder " : "file ") + std::to_string(r.deleted) + " " +
                       std::to_string(r.size) + " " + std::to_string(r.firstCluster) + " " + paths[i]);
    }
    return rows;
}

std::vector<std::string> FatScanRun::LogRows() const {
    std::vector<std::string> out;
    for (const auto& row : host.rows)
        out.push_back(ToUtf8(row.activity) + "|" + ToUtf8(row.text) + "|" + ToUtf8(row.status) + "|" +
                      std::to_string(row.code));
    return out;
}

std::string CopyImage(const std::string& image) {
    const std::string copy = TempDir() + "/" + std::filesystem::path(image).filename().string();
    std::filesystem::copy_file(image, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

void PatchFile(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // A fatal assertion here returns only from PatchFile, and the calling test goes on, marked as
    // failed.
    ASSERT_TRUE(f.good()) << path;
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tamsire::test
