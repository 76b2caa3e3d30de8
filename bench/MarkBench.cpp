// Times marking on a large scan, offscreen: Select All, Unselect All, the
// check box of the root's largest folder (marking, then unmarking it), the
// box of a folder deep down, a row box in the largest folder's list, and
// Space with every row of the fullest folder's list selected.
//   mark_bench IMAGE      scans a FAT or NTFS image first (the benchmark images)
//   mark_bench N          a made-up scan of N entries in nested folders
//   mark_bench flat:N     a made-up scan of one folder listing N entries
//                         (one in a hundred a sub-folder)

#include <QApplication>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "drives/ScanStart.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"
#include "support/RecordingHost.h"
#include "views/BrowsingViews.h"
#include "views/CBrevanoTamsireView.h"
#include "views/CLeftView.h"
#include "views/FileListModel.h"
#include "views/MarkCommands.h"

using namespace tamsire;
using Clock = std::chrono::steady_clock;

namespace {

class CountingScanner : public VolumeScanner {
public:
    FileSystemKind Kind() const override { return FileSystemKind::Fat; }
};

// Runs the work, then one processEvents pass, so repaints queued by the step are counted in its
// time rather than in the next step's.
double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    QCoreApplication::processEvents();  // the repaint of both views
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Folders of 10 to 400 entries nested a few levels deep, like the FAT benchmark image.
void MakeUpScan(test::RecordingHost& host, uint32_t count) {
    AppState& app = host.App();
    app.scanner = std::make_unique<CountingScanner>();
    host.CreateRootEntry();
    // Ids start at 2 and the loops stop once id reaches count + 2, so exactly count folders and
    // files are added; with count 100 the ids run 2 to 101. The vector starts with the root's id,
    // so folders[0] is the root.
    uint32_t id = 2;
    std::vector<uint32_t> folders{kFatRootId};
    std::mt19937 random(1);
    for (uint32_t k = 0; id < count + 2; ++k) {
        // Twenty top-level folders, the rest spread below them.
        const uint32_t parent = k < 20 ? kFatRootId : folders[1 + random() % (folders.size() - 1)];
        EntryRecord folder;
        folder.id = id++;
        folder.parentId = parent;
        folder.attributes = kAttrFolder;
        // The letter cycles a to z, so folder names repeat every 26 folders.
        host.AddEntry(folder, u"folder" + std::u16string(1, char16_t(u'a' + k % 26)));
        folders.push_back(folder.id);
        // 10 to 399 files per folder: k = 0 gives 10, k = 1 gives 47.
        const uint32_t files = 10 + (k * 37u) % 390;
        // The inner loop checks the same id limit, so the last folder may get fewer files than
        // planned.
        for (uint32_t f = 0; f < files && id < count + 2; ++f) {
            EntryRecord file;
            file.id = id++;
            file.parentId = folder.id;
            file.attributes = kAttrArchive;
            file.size = 1000 + f;
            // Files 0, 10, 20 and so on in each folder are deleted, and every file has the same
            // name.
            file.deleted = f % 10 == 0;
            host.AddEntry(file, u"file.txt");
        }
    }
    ScanTotals& totals = app.scanner->totals;
    // The totals are counted once, after the build, from the list itself. Index 0 is skipped; main
    // walks it as the tree's root through TreeChildren(0).
    for (size_t k = 1; k < host.Entries().Size(); ++k) {
        const EntryRecord& record = host.Entries()[k];
        ++totals.entryCount;
        if (record.IsFolder()) {
            ++totals.folderCount;
        } else {
            ++totals.fileCount;
            totals.totalBytes += record.size;
        }
    }
}

void MakeUpFlatScan(test::RecordingHost& host, uint32_t count) {
    AppState& app = host.App();
    app.scanner = std::make_unique<CountingScanner>();
    host.CreateRootEntry();
    EntryRecord top;
    top.id = 2;
    top.parentId = kFatRootId;
    top.attributes = kAttrFolder;
    host.AddEntry(top, u"flat");
    ScanTotals& totals = app.scanner->totals;
    // The "flat" folder itself starts both counts at 1. Its entries take ids 3 to count + 2.
    totals.entryCount = totals.folderCount = 1;
    for (uint32_t k = 0; k < count; ++k) {
        EntryRecord record;
        record.id = 3 + k;
        record.parentId = top.id;
        // k = 0, 100, 200, ... are sub-folders, so count 1000 gives 10 sub-folders and 990 files.
        // Every tenth entry is deleted, and k = 0 is both a sub-folder and deleted.
        const bool folder = k % 100 == 0;
        record.attributes = folder ? kAttrFolder : kAttrArchive;
        record.size = folder ? 0 : 1000 + k % 500;
        record.deleted = k % 10 == 0;
        host.AddEntry(record, folder ? u"sub" : u"file.txt");
        ++totals.entryCount;
        // The conditional picks which counter the increment applies to.
        ++(folder ? totals.folderCount : totals.fileCount);
        totals.totalBytes += record.size;
    }
}

bool ScanImage(test::RecordingHost& host, const std::string& path) {
    // Registers the image file as a volume and probes its file system. It returns false only when
    // registration fails; otherwise RunScan's result decides.
    const auto code = VolumeTable::Register(VolumeSource{path, 0, 0});
    if (!code) return false;
    ScanTarget target;
    target.driveCode = *code;
    target.fileSystem = ProbeVolume(*code);
    return RunScan(host, target);
}

// Entries below `folder`, itself included.
size_t SubtreeSize(const EntryList& list, size_t folder) {
    // Counts the folder, recurses into its sub-folders, then adds its contents minus those
    // sub-folders so that none of them is counted twice. A folder holding 3 files and 2 empty
    // sub-folders gives 1 + (1 + 1) + 5 - 2 = 6. Recursion goes as deep as the folders nest.
    size_t size = 1;
    for (size_t child : list.TreeChildren(folder)) size += SubtreeSize(list, child);
    return size + list.Contents(list[folder].id).size() - list.TreeChildren(folder).size();
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "100000";
    AppState app;
    test::RecordingHost host(app);
    // An argument made only of digits is taken as an entry count, so an image path made only of
    // digits would never be scanned.
    const bool isCount = what.find_first_not_of("0123456789") == std::string::npos;
    const bool isFlat = what.rfind("flat:", 0) == 0;
    // The made-up scans go straight into the host before any view exists. A failed image scan ends
    // the program with status 1.
    const double scanSeconds = Seconds([&] {
        if (isFlat)
            MakeUpFlatScan(host, static_cast<uint32_t>(std::stoul(what.substr(5))));
        else if (isCount)
            MakeUpScan(host, static_cast<uint32_t>(std::stoul(what)));
        else if (!ScanImage(host, what))
            std::exit(1);
    });
    EntryList& entries = host.Entries();

    CLeftView tree(app, entries);
    CBrevanoTamsireView list(app, entries);
    ConnectBrowsingViews(tree, list);
    MarkCommands marks(app, entries, tree, list);
    tree.resize(300, 700);
    list.resize(900, 700);
    tree.show();
    list.show();
    // The tree is built, collapsed and painted before any timing, so the first measured step does
    // not pay for the initial build.
    tree.RebuildTree();
    tree.CollapseTopFolders();
    tree.ShowRoot(true);
    QCoreApplication::processEvents();

    // Stays npos when the root has no tree children, and then the four tree and row box steps are
    // skipped.
    size_t largest = EntryList::npos, largestSize = 0;
    for (size_t child : entries.TreeChildren(0)) {
        const size_t size = SubtreeSize(entries, child);
        if (size > largestSize) largest = child, largestSize = size;
    }
    size_t deepest = 0;
    // Follows the last tree child at each level down to a folder with no sub-folders.
    for (size_t at = largest; at != EntryList::npos;) {
        deepest = at;
        const auto& children = entries.TreeChildren(at);
        at = children.empty() ? EntryList::npos : children.back();
    }

    std::printf("%s: %zu entries (%s %.2f s); root's largest folder holds %zu entries\n", what.c_str(),
                entries.Size(), isCount || isFlat ? "made up in" : "scanned in", scanSeconds, largestSize);
    std::printf("  %-46s %8.4f s\n", "Select All", Seconds([&] { marks.SelectAll(); }));
    std::printf("  %-46s %8.4f s\n", "Unselect All", Seconds([&] { marks.UnselectAll(); }));
    if (largest != EntryList::npos) {
        const uint32_t id = entries[largest].id;
        std::printf("  %-46s %8.4f s\n", "mark the root's largest folder (tree box)",
                    Seconds([&] { marks.OnTreeMarkBox(id); }));
        // The second click on the same box is timed as the unmarking.
        std::printf("  %-46s %8.4f s\n", "unmark it again", Seconds([&] { marks.OnTreeMarkBox(id); }));
        const uint32_t deepId = entries[deepest].id;
        std::printf("  %-46s %8.4f s\n", "mark its deepest last folder (tree box)",
                    Seconds([&] { marks.OnTreeMarkBox(deepId); }));
        // Selecting the folder in the tree fills the list with its contents, so row 0 is one of
        // its rows.
        tree.SelectFolder(id);
        QCoreApplication::processEvents();
        std::printf("  %-46s %8.4f s\n", "a row box in its list", Seconds([&] { marks.OnListMarkBox(0); }));
    }
    // Space over every row of the folder that lists the most entries.
    size_t fullest = 0;
    // Starts from index 0, so the root is a candidate too. On a tie the earlier folder is kept.
    for (size_t k = 0; k < entries.Size(); ++k)
        if (entries[k].IsFolder() && entries[k].inTree &&
            entries.Contents(entries[k].id).size() > entries.Contents(entries[fullest].id).size())
            fullest = k;
    tree.SelectFolder(entries[fullest].id);
    QCoreApplication::processEvents();
    // Every row is selected before the toggle, so each call acts on the whole list. The second
    // call times the opposite direction.
    list.DetailsView()->selectAll();
    const std::string spaceLabel = "Space on all " + std::to_string(list.Model().rowCount()) + " rows of a folder";
    std::printf("  %-46s %8.4f s\n", spaceLabel.c_str(), Seconds([&] { marks.ToggleSelectedRowMark(); }));
    std::printf("  %-46s %8.4f s\n", "... and again", Seconds([&] { marks.ToggleSelectedRowMark(); }));
    std::printf("  marked: %d folders, %d files, %llu bytes\n", marks.CountMarked().folders, marks.CountMarked().files,
                static_cast<unsigned long long>(marks.CountMarked().bytes));
    return 0;
}
