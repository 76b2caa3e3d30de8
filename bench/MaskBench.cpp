// Times a file mask, Unmask and Find over a large synthetic entry list.
// Usage: mask_bench [ENTRIES]   (default 100000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "browse/FindSearch.h"
#include "browse/MaskRun.h"
#include "scan/ProcessHost.h"
#include "scan/TextUtil.h"

namespace tamsire {
namespace {

// A host that does what a window would do cheaply: nothing but the flags.
class QuietHost final : public ProcessHost {
public:
    using ProcessHost::ProcessHost;
    // Numbers the log rows 1, 2, 3, … and shows nothing.
    int AddLogEntry(std::u16string_view, std::u16string_view, std::u16string_view, int) override { return ++rows_; }
    // The flag only records whether a progress bar is open, so HasProgress follows the Begin and
    // End calls.
    void BeginProgress(uint32_t, std::optional<std::u16string>) override { bar_ = true; }
    void StepProgress() override {}
    void SetProgressCaption(std::u16string_view) override {}
    void EndProgress() override { bar_ = false; }
    bool HasProgress() const override { return bar_; }
    // Returns true without processing anything.
    bool PumpWaitingMessages() override { return true; }
    void ShowMessage(std::u16string_view) override {}

private:
    int rows_ = 0;
    bool bar_ = false;
};

class BenchScanner final : public VolumeScanner {
public:
    FileSystemKind Kind() const override { return FileSystemKind::Fat; }
};

// A tree like a real volume's: folders three levels deep, files spread over
// them with a mix of extensions, a third of them deleted.
void BuildList(ProcessHost& host, uint32_t entries) {
    host.App().scanner = std::make_unique<BenchScanner>();
    host.CreateRootEntry();
    ScanTotals& t = host.App().scanner->totals;
    // The loops below only add to these starting values.
    t = {1, 1, 0, 0};
    static const char16_t* kExt[] = {u"doc", u"txt", u"jpg", u"TXT", u"dll", u"tar.txt", u"pdf", u"bin"};
    uint32_t id = 2;
    // Holds 64 top folders times 8 slots. Only the 7 sub-folders of each top folder are stored, so
    // at most 448 slots are used.
    uint32_t folderIds[64 * 8] = {};
    uint32_t folders = 0;
    // Both loops also stop at id entries + 2, so a small entry count gets fewer folders.
    for (uint32_t top = 0; top < 64 && id < entries + 2; ++top) {
        EntryRecord f;
        f.id = id++;
        f.parentId = 0;
        f.attributes = kAttrFolder;
        host.AddEntry(f, u"dir" + FromUtf8(std::to_string(top)));
        t.entryCount++, t.folderCount++;
        for (uint32_t sub = 0; sub < 7 && id < entries + 2; ++sub) {
            EntryRecord s = f;
            s.parentId = f.id;
            s.id = id++;
            s.deleted = sub % 3 == 0;
            host.AddEntry(s, u"sub" + FromUtf8(std::to_string(sub)));
            t.entryCount++, t.folderCount++;
            folderIds[folders++] = s.id;
        }
    }
    for (uint32_t n = 0; t.entryCount < entries; ++n) {
        EntryRecord r;
        r.id = id++;
        // Multiplies n by a constant modulo the folder count, which scatters the files over the
        // sub-folders rather than filling them in turn.
        r.parentId = folderIds[(n * 2654435761u) % folders];
        r.attributes = kAttrArchive;
        r.deleted = n % 3 == 0;
        r.size = (n * 7919u) % 5000000;
        // Packs a FAT date: the years since 1980 from bit 9 up, the month in bits 5 to 8, the day
        // in the low bits. n = 0 gives year 2000, January 1, that is (20 << 9) | (1 << 5) | 1; the
        // years run 2000 to 2025.
        r.modified.high = ((2000 + n % 26 - 1980) << 9) | ((1 + n % 12) << 5) | (1 + n % 28);
        r.accessed = r.created = r.modified;
        // Names are file<n>.<ext>, with the extension cycling through all eight in kExt,
        // upper-case TXT and two-part tar.txt among them.
        host.AddEntry(r, u"file" + FromUtf8(std::to_string(n)) + u"." + kExt[n % 8]);
        t.entryCount++, t.fileCount++, t.totalBytes += r.size;
    }
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace
}  // namespace tamsire

int main(int argc, char** argv) {
    using namespace tamsire;
    // Text that is not a number gives 0 through strtoul.
    const uint32_t entries = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 100000;
    AppState app;
    QuietHost host(app);
    BuildList(host, entries);
    // A copy taken before any mask. After each Unmask the entry count and total bytes are checked
    // against it.
    const ScanTotals full = app.scanner->totals;
    std::printf("entries %u (folders %u, files %u)\n", full.entryCount, full.folderCount, full.fileCount);

    MaskSession session;
    // The date is fixed, so "last 30 months" keeps the same entries on every run.
    const FixedClock clock({2026, 6, 15});
    struct Run {
        const char* name;
        MaskCriteria criteria;
    };
    MaskCriteria names, sized, dated, everything;
    names.maskText = u"*.doc;*.txt";
    // Both size bounds are switched on, from 1000000 to 2000000.
    sized.sizeFromOn = sized.sizeUptoOn = true;
    sized.sizeFrom = 1000000;
    sized.sizeUpto = 2000000;
    dated.monthsOn = true;
    dated.months = 30;
    const Run runs[] = {{"mask *.doc;*.txt", names}, {"mask 1000-2000 KB", sized},
                        {"mask last 30 months", dated}, {"mask keeping all", everything}};
    int failures = 0;
    // Each mask is followed by an Unmask in the same session, so every mask starts from the full
    // list.
    for (const Run& run : runs) {
        auto start = std::chrono::steady_clock::now();
        session.ApplyMask(host, run.criteria, clock);
        const double maskTime = Seconds(start);
        const uint32_t kept = app.scanner->totals.entryCount;
        start = std::chrono::steady_clock::now();
        session.Unmask(host);
        const double unmaskTime = Seconds(start);
        const bool restored = app.scanner->totals.entryCount == full.entryCount &&
                              app.scanner->totals.totalBytes == full.totalBytes;
        std::printf("%-22s kept %7u entries  mask %.3f s  unmask %.3f s%s\n", run.name, kept, maskTime, unmaskTime,
                    restored ? "" : "  (totals NOT restored)");
        // Any run whose totals were not restored makes the exit status 1.
        failures += !restored;
    }

    auto start = std::chrono::steady_clock::now();
    FindSearch search;
    search.Begin();
    size_t found = 0;
    // Find gives the first match and FindNext the next ones, until an outcome is not Found. found
    // counts the matches.
    for (FindOutcome o = search.Find(app, host.Entries(), u"file1*.txt", false); o.Found();
         o = search.FindNext(app, host.Entries()))
        ++found;
    std::printf("find file1*.txt       found %7zu entries  %.3f s\n", found, Seconds(start));

    start = std::chrono::steady_clock::now();
    // Runs last, on the list restored by the final Unmask. Its totals are printed afterwards.
    session.HideEmptyFolders(host);
    std::printf("hide empty folders    kept %7u entries  %.3f s\n", app.scanner->totals.entryCount, Seconds(start));
    return failures ? 1 : 0;
}
