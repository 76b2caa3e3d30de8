/*
 * Recovers one exFAT entry's bytes by first choosing which clusters to read, then streaming them
 * into a sink. PlanClusters picks the clusters: an existing file's chain or run, a deleted file's
 * contiguous extent, its still-whole chain, or its first cluster followed by the bitmap's free
 * clusters. Read then reads runs of consecutive clusters up to ValidDataLength. It zero-fills bad
 * sectors and anything past the volume's end, and pads from ValidDataLength to the full size with
 * zeros. `volume_` is the scanner's own volume, so the FAT and bitmap loaded here are shared with
 * the scanner.
 */
#include "ExFatFileReader.h"

#include <algorithm>

#include "RecoverTexts.h"
#include "VolumeRead.h"
#include "scan/ClusterRuns.h"
#include "scan/SectorReader.h"

namespace tamsire {

using namespace exfat;

namespace {
// The FAT value that ends a chain; a deleted chain is trusted only if it ends here exactly where
// the size says.
constexpr uint32_t kEndOfChain = 0xFFFFFFFFu;
}

// The FAT and the bitmap must be present before PlanClusters and NextFree use them. The FAT is
// skipped when the scanner already found it unreadable.
ExFatFileReader::ExFatFileReader(CExFatScanner& scanner) : scanner_(scanner), volume_(scanner.volume) {
    volume_.driveCode = scanner_.driveCode;
    if (const auto bytes = VolumeByteSize(scanner_.driveCode)) volume_.SetSourceBytes(*bytes);
    if (!volume_.HaveFat() && !scanner_.fatUnreadable) volume_.LoadFat();
    if (!volume_.HaveBitmap()) scanner_.LoadBitmap();
}

uint32_t ExFatFileReader::NextFree(uint64_t from) {
    return freeSearch_.Next(from, volume_.geometry.clusterCount, [this](uint32_t c) {
        return !volume_.ClusterInUse(c) && volume_.ClusterReadable(c);
    });
}

std::vector<uint32_t> ExFatFileReader::FreeClustersAfter(uint32_t first, uint64_t count) {
    // Found one by one in the bitmap: no list of every free cluster of the
    // volume, only what the file needs.
    std::vector<uint32_t> found;
    // Works in 64 bits so that `c + 1` cannot wrap; a result of 0 means no free cluster is left.
    for (uint32_t c = NextFree(uint64_t(first) + 1); c != 0 && found.size() < count; c = NextFree(uint64_t(c) + 1))
        found.push_back(c);
    return found;
}

ExFatFileReader::ClusterPlan ExFatFileReader::PlanClusters(const EntryRecord& entry) {
    ClusterPlan plan;
    const uint32_t first = entry.firstCluster;
    if (entry.size == 0 || !volume_.geometry.IsDataCluster(first)) return plan;
    const ExFatStreamInfo stream = scanner_.StreamOf(entry.id);
    const bool noFatChain = (stream.streamFlags & kNoFatChain) != 0;
    // This is the cluster count the size fills, for example 10000 bytes in 4096-byte clusters
    // needs 3.
    const uint64_t needed = volume_.ClustersFor(entry.size);

    if (!entry.deleted) {
        plan.clusters = volume_.ExistingClusters(first, entry.size, noFatChain);
        // An existing file returns before the count below, so its `inUse` stays 0.
        return plan;
    }
    if (noFatChain || !volume_.HaveFat()) {
        plan.clusters = volume_.Extent(first, needed);
    } else {
        // The chain counts as still there when it links exactly the clusters
        // the size needs and ends there.
        std::vector<uint32_t> chain = volume_.Chain(first, needed);
        // `needed` is at least 1 because the size is non-zero, so `back()` is safe when the sizes
        // match.
        if (chain.size() == needed && volume_.Next(chain.back()) == kEndOfChain) {
            plan.clusters = std::move(chain);
        } else {
            plan.clusters.push_back(first);
            // The first cluster is taken whatever the bitmap says about it; the loop below counts
            // it if it is allocated.
            const std::vector<uint32_t> free = FreeClustersAfter(first, needed - 1);
            plan.clusters.insert(plan.clusters.end(), free.begin(), free.end());
        }
    }
    for (uint32_t c : plan.clusters)
        if (volume_.ClusterInUse(c)) ++plan.inUse;
    return plan;
}

ReadReport ExFatFileReader::Read(const EntryRecord& entry, DataSink& sink) {
    ReadReport report;
    report.expected = entry.size;
    if (entry.size == 0) return report;
    if (!volume_.geometry.IsDataCluster(entry.firstCluster)) {
        report.failure = recovertext::Fill(ids::kNoDataCluster, {});
        return report;
    }
    const ClusterPlan plan = PlanClusters(entry);
    report.clustersInUse = entry.deleted ? plan.inUse : 0;
    // The note is added only when the file relies on a FAT chain that could not be loaded.
    if (!volume_.HaveFat() && !((scanner_.StreamOf(entry.id).streamFlags & kNoFatChain) != 0))
        report.notes.push_back(recovertext::Fill(ids::kFatUnreadable, {}));

    // Past ValidDataLength the file was never written: those bytes are zeros
    // by definition, not missing data.
    const uint64_t valid = std::min(scanner_.StreamOf(entry.id).validDataLength, entry.size);
    const uint64_t clusterBytes = volume_.geometry.ClusterBytes();
    // `volumeLength` counts sectors, and the shift turns it into bytes.
    const uint64_t volumeBytes = volume_.geometry.volumeLength << volume_.geometry.bytesPerSectorShift;
    std::vector<uint8_t> buffer;
    // At least one cluster per read, so clusters larger than the read limit still make progress.
    const size_t maxRun = std::max<uint64_t>(1, kRecoverReadBytes / clusterBytes);
    size_t i = 0;
    // Reading stops at ValidDataLength; the bytes after it are padded below without being read.
    while (i < plan.clusters.size() && report.written < valid) {
        // Consecutive clusters are read together, up to the read limit.
        const size_t run = ConsecutiveRun(plan.clusters, i, maxRun);
        // The last run is trimmed: with valid = 10000 and three 4096-byte clusters, 12288 becomes
        // 10000.
        const uint64_t bytes = std::min<uint64_t>(run * clusterBytes, valid - report.written);
        const uint64_t offset = volume_.geometry.ClusterByteOffset(plan.clusters[i]);
        // Rounded up to whole sectors: 10000 bytes reads 20 sectors into a 10240-byte buffer, and
        // only 10000 bytes go to the sink.
        const uint64_t sectors = (bytes + kSectorSize - 1) / kSectorSize;
        buffer.resize(size_t(sectors) * kSectorSize);
        // A run that reaches past the volume's end is not read at all; the whole run becomes
        // zeros.
        if (offset + sectors * kSectorSize > volumeBytes) {
            std::fill(buffer.begin(), buffer.end(), 0);
            report.runsOutsideVolume = true;
            report.zeroFilled += bytes;
        } else {
            // The result is taken as a count of sectors that could not be read; it is capped at
            // `bytes` because the last sector can extend past them.
            const uint64_t bad = ReadSectorsSalvaging(scanner_.driveCode, offset / kSectorSize, sectors, buffer.data());
            report.zeroFilled += std::min<uint64_t>(bytes, bad * kSectorSize);
        }
        // `written` does not include a refused run.
        if (!sink.Write(buffer.data(), size_t(bytes))) {
            report.sinkStopped = true;
            return report;
        }
        report.written += bytes;
        i += run;
    }
    // Clusters the plan could not give (the volume ended) leave a gap of zeros.
    if (report.written < valid) {
        // This gap is counted as zero-filled because the plan ran out of clusters before
        // ValidDataLength.
        const uint64_t missing = valid - report.written;
        report.runsOutsideVolume = true;
        report.zeroFilled += missing;
        if (!sink.WriteZeros(missing)) {
            report.sinkStopped = true;
            return report;
        }
        report.written += missing;
    }
    // Bytes past ValidDataLength are zeros by definition, so they are not counted as zero-filled
    // and do not stop Complete() from holding.
    if (report.written < entry.size) {
        const uint64_t tail = entry.size - report.written;
        if (!sink.WriteZeros(tail)) {
            report.sinkStopped = true;
            return report;
        }
        report.written += tail;
    }
    return report;
}

}  // namespace tamsire
