// Rebuilding the directory tree: the root walks, the depth-first walk of
// existing folders, and the second pass over deleted folders.
#include <cstring>

#include "FatDirEntry.h"
#include "FatScanner.h"
#include "FatTexts.h"
#include "scan/SectorReader.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {

// One folder being walked: its cluster chain and how far we got in it.
struct DirFrame {
    uint32_t folderId = 0;
    uint8_t deleted = 0;
    std::vector<uint32_t> chain;
    size_t clusterIndex = 0;
    uint32_t resumeOffset = 0;  // 0: the cluster has not been started yet
    uint32_t previousCluster = kNoCluster;
};

bool LooksLikeDirectory(std::span<const uint8_t> cluster) {
    return cluster.size() >= 64 && (cluster[0] == '.' || cluster[32] == '.');
}

}  // namespace

void CFatScanner::AddFound(const EntryRecord& record, const std::u16string& name) {
    ScanTotals& t = totals;
    if (t.entryCount == 0) {
        t.entryCount = 1;
        t.folderCount += 1;  // the root
        host_->BeginReadingProgress(100000);
        host_->CreateRootEntry();
    }
    t.entryCount += 1;
    if (record.IsFolder()) {
        t.folderCount += 1;
    } else {
        t.fileCount += 1;
        t.totalBytes += record.size;
    }
    host_->AddEntry(record, name);
    host_->UpdateEntryCounter(t.entryCount);
}

bool CFatScanner::HandleEntry(const EntryRecord& record, const std::u16string& name, const EntryPlace& place,
                              bool inSubdirectory) {
    const uint32_t cluster = record.firstCluster;
    if (!record.IsFolder()) {
        if (record.deleted) AddFound(record, name);  // existing files are not listed
        return false;
    }
    if (record.deleted) {
        // Deleted folders wait for the second pass: by then every existing
        // folder is known, and one that reuses this cluster wins.
        if (!visitedFolders.Contains(cluster) && !deferredFolders.Contains(cluster))
            deferredFolders.Append({cluster, place.offset, place.previousCluster, place.holdingCluster,
                                    record.parentId, false});
        return false;
    }
    if (inSubdirectory && visitedFolders.Contains(cluster)) return false;  // met before: a cycle
    visitedFolders.Add(cluster, record.id);
    deferredFolders.Remove(cluster);
    AddFound(record, name);
    return true;
}

bool CFatScanner::BuildTree() {
    host_->AddLogEntry(fattext::kCreatingDirectoryTree, LoadString(IDS_PROCESS_STARTED),
                       TimeStampText(IDS_STARTED_ON), kLogInfo);
    if (fatType == static_cast<uint8_t>(FatType::Fat32)) {
        if (!IsDataCluster(rootCluster)) {
            LogFailure();
            return false;
        }
        WalkRootChain();
    } else {
        WalkFixedRoot();
    }
    // Deleted folders are looked at even when the walk listed nothing: a
    // root holding only existing files and deleted folders is no rarity.
    if ((totals.entryCount != 0 || deferredFolders.Size() != 0) && !host_->App().m_bAbort && !quitting_)
        AddDeletedFolders();
    // A readable volume always has its root, even with nothing else to show.
    if (totals.entryCount == 0 && !quitting_) {
        totals.entryCount = 1;
        totals.folderCount += 1;
        host_->CreateRootEntry();
    }
    deferredFolders.Clear();
    rootArea_ = {};
    walkedDirClusters_ = {};
    host_->WriteEndRow();
    host_->EndProcess();
    return true;
}

void CFatScanner::WalkFixedRoot() {
    rootArea_.assign(size_t(RootAreaBytes()), 0);
    if (!rootArea_.empty() && !ReadVolumeBytes(driveCode, RootAreaOffset(), rootArea_.data(), rootArea_.size()))
        std::fill(rootArea_.begin(), rootArea_.end(), 0);
    const std::span<const uint8_t> root(rootArea_);
    HintSubfolders(root);
    std::u16string name;
    for (uint32_t offset = 0; offset + kDirEntrySize <= root.size(); offset += kDirEntrySize) {
        if (StopRequested()) return;
        if (root[offset] == 0) return;
        if (ClassifyEntry(root.subspan(offset, kDirEntrySize)) != kEntryOrdinary) continue;
        EntryRecord record;
        name.clear();
        if (!MakeEntry(root, offset, record, kNoCluster, name)) continue;
        record.parentId = kFatRootId;
        if (HandleEntry(record, name, {offset, kNoCluster, 0}, false)) WalkDirectory(record.id, record.firstCluster, false);
    }
}

void CFatScanner::WalkRootChain() {
    const std::vector<uint32_t> chain = DirectoryChain(rootCluster, false);
    HintClusters(chain);
    std::vector<uint8_t> data;
    std::u16string name;
    uint32_t previous = 0;
    // The whole chain is read: deleted entries in a later cluster of the root
    // are as real as those in its first.
    for (const uint32_t cluster : chain) {
        if (StopRequested()) return;
        ReadCluster(cluster, data);
        if (data.empty() || data[0] == '.') return;  // a subfolder's cluster, not the root
        HintSubfolders(data);
        const std::span<const uint8_t> bytes(data);
        for (uint32_t offset = 0; offset + kDirEntrySize <= bytes.size(); offset += kDirEntrySize) {
            if (bytes[offset] == 0) return;
            if (ClassifyEntry(bytes.subspan(offset, kDirEntrySize)) == kEntryImplausible) continue;
            EntryRecord record;
            name.clear();
            if (!MakeEntry(bytes, offset, record, previous, name)) continue;
            record.parentId = kFatRootId;
            if (HandleEntry(record, name, {offset, previous, cluster}, false)) {
                WalkDirectory(record.id, record.firstCluster, false);
                if (host_->App().m_bAbort || quitting_) return;
            }
        }
        previous = cluster;
    }
}

void CFatScanner::WalkDirectory(uint32_t folderId, uint32_t firstCluster, bool deleted) {
    // An explicit stack instead of recursion: a corrupt volume can nest
    // folders as deep as it likes without exhausting ours.
    auto makeFrame = [this](uint32_t id, uint32_t cluster, uint8_t isDeleted) {
        DirFrame frame;
        frame.folderId = id;
        frame.deleted = isDeleted;
        // A deleted folder's chain is gone from the FAT: only its first
        // cluster can be trusted to be its own.
        frame.chain = DirectoryChain(cluster, isDeleted != 0);
        HintClusters(frame.chain);
        return frame;
    };
    std::vector<DirFrame> stack;
    stack.push_back(makeFrame(folderId, firstCluster, deleted ? 1 : 0));
    std::vector<uint8_t> data;
    while (!stack.empty()) {
        DirFrame& frame = stack.back();
        if (frame.clusterIndex >= frame.chain.size()) {
            stack.pop_back();
            continue;
        }
        const uint32_t cluster = frame.chain[frame.clusterIndex];
        if (frame.resumeOffset == 0) {
            if (StopRequested()) return;
            ReadCluster(cluster, data);
            if (frame.clusterIndex == 0 && !LooksLikeDirectory(data)) {  // not a directory cluster
                stack.pop_back();
                continue;
            }
            HintSubfolders(data);
        } else {
            ReadCluster(cluster, data);  // back from a subfolder, which used the buffer
        }
        EntryRecord recordTemplate;
        recordTemplate.parentId = frame.folderId;
        recordTemplate.deleted = frame.deleted;
        const DirScanResult result =
            ScanDirCluster(data, recordTemplate, frame.previousCluster, cluster, frame.resumeOffset);
        switch (result.outcome) {
            case DirScan::Stopped:
                return;
            case DirScan::EndOfDirectory:
                stack.pop_back();
                break;
            case DirScan::ClusterDone:
                frame.previousCluster = cluster;
                ++frame.clusterIndex;
                frame.resumeOffset = 0;
                break;
            case DirScan::Descend: {
                frame.resumeOffset = result.resumeOffset;
                const uint8_t inherited = frame.deleted;
                stack.push_back(makeFrame(result.childId, result.childCluster, inherited));  // `frame` dangles now
                break;
            }
        }
    }
}

CFatScanner::DirScanResult CFatScanner::ScanDirCluster(std::span<const uint8_t> data, EntryRecord& recordTemplate,
                                                       uint32_t previousCluster, uint32_t thisCluster,
                                                       uint32_t startOffset) {
    const uint8_t inherited = recordTemplate.deleted;
    std::u16string name;
    for (uint32_t offset = startOffset; offset + kDirEntrySize <= data.size(); offset += kDirEntrySize) {
        if (StopRequested()) return {DirScan::Stopped};
        if (data[offset] == 0) return {DirScan::EndOfDirectory};
        recordTemplate.deleted = inherited;
        name.clear();
        if (!MakeEntry(data, offset, recordTemplate, previousCluster, name)) continue;
        if (HandleEntry(recordTemplate, name, {offset, previousCluster, thisCluster}, true))
            return {DirScan::Descend, offset + kDirEntrySize, recordTemplate.id, recordTemplate.firstCluster};
    }
    return {DirScan::ClusterDone};
}

void CFatScanner::AddDeletedFolders() {
    std::vector<uint8_t> holding;
    std::u16string name;
    // By index: folders found inside deleted folders are appended and
    // reached by this same loop.
    for (size_t i = 0; i < deferredFolders.Size(); ++i) {
        if (StopRequested()) break;
        const DeferredFolder node = deferredFolders.At(i);
        if (node.dropped) continue;
        EntryRecord record;
        record.deleted = 1;
        record.parentId = node.parentId;
        name.clear();
        std::span<const uint8_t> data;
        if (node.holdingCluster == 0 && fatType != static_cast<uint8_t>(FatType::Fat32)) {
            data = rootArea_;
        } else {
            ReadCluster(node.holdingCluster, holding);
            data = holding;
        }
        if (!MakeEntry(data, node.entryOffset, record, node.previousCluster, name)) continue;
        visitedFolders.Add(record.firstCluster, record.id);
        AddFound(record, name);
        WalkDirectory(record.id, record.firstCluster, true);
    }
    const bool stopped = host_->App().m_bAbort || quitting_;
    host_->AddLogEntry(u"", u"", stopped ? std::u16string(fattext::kProcessAbortedShort) : LoadString(IDS_PROCESS_COMPLETED),
                       kLogInfo);
}

}  // namespace tamsire
