#include "FileConditions.h"

#include <algorithm>
#include <vector>

#include "ExFatFileReader.h"
#include "FatFileReader.h"
#include "NtfsFileReader.h"

namespace tamsire {

namespace {
// 256 records of 1 KiB: a quarter MiB per read of the MFT.
constexpr uint32_t kConditionReadAhead = 256;
}  // namespace

FileCondition FatCondition(FatFileReader& reader, const EntryRecord& file) {
    // The reader takes the first cluster, then the free clusters after it:
    // a file written in one piece lies in consecutive clusters, so a run of
    // them all still free is the file whole, and every allocated cluster it
    // has to step over was most likely the file's and is another's now.
    const FatFileReader::ClusterPlan plan = reader.PlanClusters(file);
    if (file.size == 0 || plan.clusters.empty() || !reader.HasAllocationData()) return FileCondition::Unknown;
    if (plan.firstInUse) return FileCondition::Overwritten;
    const uint64_t needed = reader.ClustersNeeded(file);
    const uint64_t span = uint64_t(plan.clusters.back()) - plan.clusters.front() + 1;
    if (plan.clusters.size() < needed) return FileCondition::Partial;  // the volume ends first
    return span == plan.clusters.size() ? FileCondition::Good : FileCondition::Partial;
}

FileCondition NtfsCondition(NtfsFileReader& reader, const EntryRecord& file) {
    const NtfsFileReader::Placement p = reader.DataPlacement(file);
    if (p.recordUnreadable) return FileCondition::Unknown;
    // The record now describes another file: the runs that led to the data are gone.
    if (p.recordReused) return FileCondition::Overwritten;
    if (p.resident) return p.size == 0 ? FileCondition::Unknown : FileCondition::Good;
    if (p.size == 0 || p.outsideVolume || !p.bitmapKnown || p.clusters == 0) return FileCondition::Unknown;
    if (p.firstInUse || p.inUse == p.clusters) return FileCondition::Overwritten;
    return p.inUse == 0 ? FileCondition::Good : FileCondition::Partial;
}

FileCondition ExFatCondition(ExFatFileReader& reader, CExFatScanner& scanner, const EntryRecord& file) {
    // The reader's plan: the chain while it is whole, the contiguous run of
    // a file without one, else the first cluster and the free ones after
    // it. Gaps between planned clusters are stepped-over clusters of other
    // files (or a fragmented chain: called partial to be safe).
    if (file.size == 0 || !scanner.volume.HaveBitmap()) return FileCondition::Unknown;
    const ExFatFileReader::ClusterPlan plan = reader.PlanClusters(file);
    if (plan.clusters.empty()) return FileCondition::Unknown;
    if (scanner.volume.ClusterInUse(plan.clusters.front()) || plan.inUse == plan.clusters.size())
        return FileCondition::Overwritten;
    if (plan.inUse > 0 || plan.clusters.size() < scanner.volume.ClustersFor(file.size)) return FileCondition::Partial;
    for (size_t i = 1; i < plan.clusters.size(); ++i)
        if (plan.clusters[i] != plan.clusters[i - 1] + 1) return FileCondition::Partial;
    return FileCondition::Good;
}

void MarkConditionsUnknown(EntryList& entries) {
    for (size_t i = 0; i < entries.Size(); ++i) {
        EntryRecord& r = entries[i];
        r.condition = (r.deleted && !r.IsFolder()) ? FileCondition::Unknown : FileCondition::None;
    }
}

void ComputeConditions(AppState& app, EntryList& entries) {
    MarkConditionsUnknown(entries);
    if (!app.scanner) return;
    if (app.scanner->Kind() == FileSystemKind::Ntfs) {
        // In record order, reading records in windows: one read serves many files.
        std::vector<size_t> files;
        for (size_t i = 0; i < entries.Size(); ++i)
            if (entries[i].condition == FileCondition::Unknown) files.push_back(i);
        std::sort(files.begin(), files.end(), [&](size_t a, size_t b) { return entries[a].id < entries[b].id; });
        NtfsFileReader reader(static_cast<CNtfsScanner&>(*app.scanner));
        reader.SetRecordReadAhead(kConditionReadAhead);
        for (size_t i : files) entries[i].condition = NtfsCondition(reader, entries[i]);
        // Worked out once: what the scan kept for it is no longer needed.
        static_cast<CNtfsScanner&>(*app.scanner).ReleaseDeletedData();
    } else if (app.scanner->Kind() == FileSystemKind::ExFat) {
        auto& scanner = static_cast<CExFatScanner&>(*app.scanner);
        ExFatFileReader reader(scanner);
        for (size_t i = 0; i < entries.Size(); ++i)
            if (entries[i].condition == FileCondition::Unknown)
                entries[i].condition = ExFatCondition(reader, scanner, entries[i]);
    } else {
        FatFileReader reader(static_cast<CFatScanner&>(*app.scanner));
        for (size_t i = 0; i < entries.Size(); ++i)
            if (entries[i].condition == FileCondition::Unknown) entries[i].condition = FatCondition(reader, entries[i]);
    }
}

}  // namespace tamsire
