#include "FileConditions.h"

#include "FatFileReader.h"
#include "NtfsFileReader.h"

namespace tamsire {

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

void MarkConditionsUnknown(EntryList& entries) {
    for (size_t i = 0; i < entries.Size(); ++i) {
        EntryRecord& r = entries[i];
        r.condition = (r.deleted && !r.IsFolder()) ? FileCondition::Unknown : FileCondition::None;
    }
}

void ComputeConditions(AppState& app, EntryList& entries) {
    MarkConditionsUnknown(entries);
    if (!app.scanner) return;
    auto judgeAll = [&](auto& reader, auto judge) {
        for (size_t i = 0; i < entries.Size(); ++i) {
            EntryRecord& r = entries[i];
            if (r.condition == FileCondition::Unknown) r.condition = judge(reader, r);
        }
    };
    if (app.scanner->Kind() == FileSystemKind::Ntfs) {
        NtfsFileReader reader(static_cast<CNtfsScanner&>(*app.scanner));
        judgeAll(reader, NtfsCondition);
    } else {
        FatFileReader reader(static_cast<CFatScanner&>(*app.scanner));
        judgeAll(reader, FatCondition);
    }
}

}  // namespace tamsire
