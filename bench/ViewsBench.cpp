// Times the browsing views on large scans, offscreen: listing and sorting a
// folder of 100,000 entries, and growing, opening and scrolling a tree of
// 50,000 folders the way a scan fills it (pumping events every ~30 ms).
//   views_bench [FILES] [FOLDERS]

#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "views/CBrevanoTamsireView.h"
#include "views/CLeftView.h"
#include "views/FileListModel.h"

using namespace tamsire;
using Clock = std::chrono::steady_clock;

namespace {

// CPU seconds of the last Seconds() call, every thread of the process: on
// a shared machine the wall time says as much about the neighbours.
double lastCpu = 0;

// Also stores the process CPU time of the same work in lastCpu.
double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    work();
    lastCpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Settle(QWidget& widget) {
    // Paints at once and then handles the queued events, so each timed step includes a finished
    // paint.
    widget.repaint();
    QCoreApplication::processEvents();
}

std::u16string RandomName(std::mt19937& random, const char* extension) {
    // 64 characters plus the terminator, so random() % 64 can pick any of them. Names are 4 to 23
    // characters long, plus the extension widened char by char.
    static const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_ ";
    std::u16string name;
    const int length = 4 + static_cast<int>(random() % 20);
    for (int k = 0; k < length; ++k) name += letters[random() % 64];
    for (const char* e = extension; *e; ++e) name += static_cast<char16_t>(*e);
    return name;
}

void ListBench(int files) {
    AppState app;
    app.m_bScanPresent = 1;
    EntryList entries;
    entries.CreateRoot(kFatRootId);
    std::mt19937 random(1);
    const char* extensions[] = {".txt", ".jpg", ".doc", ".dat", "", ".TXT", ".mp3", ".zip"};
    // Every 50th entry is a folder of size 0, every third is deleted, and the extension cycles
    // with k % 8; index 4 adds none.
    for (int k = 0; k < files; ++k) {
        EntryRecord record;
        record.id = static_cast<uint32_t>(k + 2);
        record.parentId = kFatRootId;
        record.attributes = (k % 50 == 0) ? kAttrFolder : kAttrArchive;
        record.deleted = (k % 3 == 0);
        record.size = record.attributes == kAttrFolder ? 0 : random() % 100'000'000;
        record.firstCluster = static_cast<uint32_t>(random() % 1'000'000);
        // A FAT date: a year offset of 10 to 39 from bit 9 up, a month of 1 to 12, a day of 1 to
        // 28. The generator is seeded with 1, so each run gets the same names and values.
        const uint16_t date = static_cast<uint16_t>(((10 + random() % 30) << 9) | ((1 + random() % 12) << 5) | (1 + random() % 28));
        record.modified = {static_cast<uint32_t>(random() % 0xBF7F), date};
        record.created = record.modified;
        entries.Add(record, RandomName(random, extensions[k % 8]));
    }
    CBrevanoTamsireView list(app, entries);
    list.resize(1000, 700);
    list.show();
    // Settled before the timings, so ShowFolder's time excludes the first show of the empty
    // widget.
    Settle(list);

    std::printf("file list, %d entries in one folder (seconds, including a repaint: wall, cpu)\n", files);
    const double show = Seconds([&] {
        list.ShowFolder(kFatRootId);
        Settle(list);
    });
    std::printf("  %-34s %8.3f %8.3f\n", "ShowFolder", show, lastCpu);
    struct Step {
        const char* what;
        int column;
    } steps[] = {{"sort Name (ascending)", 0},     {"sort Name again (descending)", 0}, {"sort Type", 1},
                 {"sort Size", 2},                  {"sort Size again", 2},              {"sort Modified Date", 3},
                 {"sort File Id", 6},               {"sort File Id again (reversed)", 6}};
    double worst = 0;
    for (const Step& step : steps) {
        const double s = Seconds([&] {
            list.OnHeaderClicked(step.column);
            Settle(list);
        });
        worst = std::max(worst, s);
        std::printf("  %-34s %8.3f %8.3f\n", step.what, s, lastCpu);
    }
    std::printf("  %-34s %8.3f\n", "slowest sort", worst);
    std::printf("  %-34s %8.3f\n", "switch to Large Icons", Seconds([&] {
                    list.SetViewMode(ListViewMode::LargeIcons);
                    Settle(list);
                }));
    std::printf("  %-34s %8.3f\n", "switch to List", Seconds([&] {
                    list.SetViewMode(ListViewMode::List);
                    Settle(list);
                }));
    std::printf("  %-34s %8.3f\n", "switch to Details", Seconds([&] {
                    list.SetViewMode(ListViewMode::Details);
                    Settle(list);
                }));
    std::printf("  %-34s %8.3f\n", "HighlightEntry (last entry)", Seconds([&] {
                    // Ids start at 2, so files + 1 is the last one added.
                    list.HighlightEntry(static_cast<uint32_t>(files + 1));
                    Settle(list);
                }));
}

// Folders in a random tree: each new folder goes under a random earlier one
// (or the root), in random name order, as a scan of a messy volume adds them.
void TreeBench(int folders, bool flat) {
    AppState app;
    EntryList entries;
    CLeftView tree(app, entries);
    tree.resize(350, 800);
    tree.show();
    Settle(tree);
    std::mt19937 random(2);

    double longestPause = 0;
    // The clear and the root's creation are timed with the fill. Each folder is passed to
    // OnEntryAdded as it is added, the way a scan reports it.
    const double scan = Seconds([&] {
        tree.ClearTree();
        entries.CreateRoot(kFatRootId);
        tree.OnRootCreated();
        auto lastPump = Clock::now();
        for (int k = 0; k < folders; ++k) {
            EntryRecord record;
            record.id = static_cast<uint32_t>(k + 2);
            record.attributes = kAttrFolder;
            record.deleted = (k % 7 == 0);
            // Random-tree mode puts the first 20 under the root, and each later one under one of
            // ids 2 to k + 1, all added before it. At k = 20 that is one of the first 20. The
            // generator seeded with 2 makes every run alike.
            record.parentId = (flat || k < 20) ? kFatRootId : static_cast<uint32_t>(2 + random() % k);
            tree.OnEntryAdded(entries.Add(record, RandomName(random, "")));
            // Events are pumped once 30 ms have passed since the last pump. longestPause keeps the
            // longest single processEvents call.
            if (std::chrono::duration<double>(Clock::now() - lastPump).count() > 0.03) {
                const auto pumpStart = Clock::now();
                QCoreApplication::processEvents();
                longestPause = std::max(longestPause, std::chrono::duration<double>(Clock::now() - pumpStart).count());
                lastPump = Clock::now();
            }
        }
        tree.CollapseTopFolders();
        tree.ShowRoot(true);
        Settle(tree);
    });
    std::printf("folder tree, %d folders %s (seconds)\n", folders, flat ? "all under Root" : "in a random tree");
    std::printf("  %-34s %8.3f\n", "scan fill (open tree, pumping)", scan);
    std::printf("  %-34s %8.3f\n", "longest pump during the fill", longestPause);
    std::printf("  %-34s %8.3f\n", "expand all", Seconds([&] {
                    tree.expandAll();
                    Settle(tree);
                }));
    QScrollBar* bar = tree.verticalScrollBar();
    std::vector<double> pageTimes;
    const double scroll = Seconds([&] {
        // Moves one page step at a time, at least 1 so a zero step cannot stall, for at most 2000
        // pages.
        for (int value = 0; value <= bar->maximum() && pageTimes.size() < 2000; value += std::max(1, bar->pageStep())) {
            bar->setValue(value);
            // This inner call resets lastCpu, but the outer Seconds sets it again when the scroll
            // ends.
            pageTimes.push_back(Seconds([&] { Settle(tree); }));
        }
    });
    // The index in the unsorted times, so it names the page where the slowest paint happened.
    const size_t slowest = std::max_element(pageTimes.begin(), pageTimes.end()) - pageTimes.begin();
    std::vector<double> sorted = pageTimes;
    std::sort(sorted.begin(), sorted.end());
    // The 99th percentile is taken at index size * 99 / 100; with one page it is that page.
    std::printf("  %-34s %8.3f  (%zu pages: median %.4f, 99th %.4f, slowest %.4f at page %zu)\n",
                "scroll top to bottom, page by page", scroll, pageTimes.size(), sorted[sorted.size() / 2],
                sorted[sorted.size() * 99 / 100], sorted.back(), slowest);
    std::printf("  %-34s %8.3f\n", "collapse to first level, show Root", Seconds([&] {
                    tree.collapseAll();
                    tree.ShowRoot(true);
                    Settle(tree);
                }));
    std::printf("  %-34s %8.3f\n", "rebuild the whole tree at once", Seconds([&] {
                    tree.RebuildTree();
                    tree.ShowRoot(true);
                    Settle(tree);
                }));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Counts below 1, or text that atoi reads as 0, become 1.
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100'000;
    const int folders = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50'000;
    ListBench(files);
    // The same number of folders is timed twice, first as a random tree and then all under the
    // root.
    TreeBench(folders, false);
    TreeBench(folders, true);
    return 0;
}
