// Not a test: the program bench/preview-bench.sh times.
//   preview_bench --make-jpeg FILE BYTES   writes a JPEG of at least BYTES bytes
//   preview_bench IMAGE RUNS               time to first picture of the deleted
//                                          .JPG on IMAGE in the preview dock
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "drives/ScanStart.h"
#include "scan/AppState.h"
#include "scan/ProcessHost.h"
#include "scan/SectorReader.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"
#include "views/PreviewDock.h"

using namespace tamsire;

namespace {

// Discards log rows, progress and messages, so the scan does no display work.
class QuietHost : public ProcessHost {
public:
    using ProcessHost::ProcessHost;
    int AddLogEntry(std::u16string_view, std::u16string_view, std::u16string_view, int) override { return 0; }
    void BeginProgress(uint32_t, std::optional<std::u16string>) override {}
    void StepProgress() override {}
    void SetProgressCaption(std::u16string_view) override {}
    void EndProgress() override {}
    bool HasProgress() const override { return false; }
    bool PumpWaitingMessages() override { return true; }
    void ShowMessage(std::u16string_view) override {}
};

int MakeJpeg(const char* path, long long bytes) {
    // Noise does not compress: the side grows until the file is big enough.
    for (int side = 1000;; side += 100) {
        QImage image(side, side * 3 / 4, QImage::Format_RGB32);
        auto* rng = QRandomGenerator::global();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            // Each pixel gets random bits with the top byte forced to 0xFF, keeping it opaque.
            for (int x = 0; x < image.width(); ++x) line[x] = rng->generate() | 0xFF000000u;
        }
        if (!image.save(path, "JPEG", 92)) return 1;
        if (std::filesystem::file_size(path) >= uint64_t(bytes)) {
            std::printf("%s: %dx%d, %llu bytes\n", path, image.width(), image.height(),
                        static_cast<unsigned long long>(std::filesystem::file_size(path)));
            return 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // The --make-jpeg mode needs no scan. Any other argument count than 3 returns 2.
    if (argc == 4 && std::string(argv[1]) == "--make-jpeg") return MakeJpeg(argv[2], std::atoll(argv[3]));
    if (argc != 3) return 2;
    AppState app;
    QuietHost host(app);
    // The image becomes drive code 0. Its sector count is derived from the file size divided by
    // kSectorSize.
    VolumeTable::Assign(0, VolumeSource{argv[1], 0, 0});
    ScanTarget target;
    target.driveCode = 0;
    target.fileSystem = ProbeVolume(0);
    target.totalSectors = std::filesystem::file_size(argv[1]) / kSectorSize;
    if (!RunScan(host, target)) return 1;
    app.m_bBusy = 0;
    const EntryRecord* jpeg = nullptr;
    // Takes the last deleted entry whose name ends in ".JPG"; the match is case-sensitive, so
    // ".jpg" is not found. With none the program returns 1.
    for (const EntryRecord& r : host.Entries())
        if (r.deleted && r.name.size() > 4 && r.name.substr(r.name.size() - 4) == u".JPG") jpeg = &r;
    if (!jpeg) return 1;

    views::PreviewDock dock(app);
    dock.resize(400, 300);
    std::vector<double> wall, cpu;
    for (int run = 0; run < std::atoi(argv[2]); ++run) {
        // Clears the dock first, so each run shows the picture from nothing. The spy is created
        // after the clear, so only the new picture's signal counts.
        dock.ShowEntry(nullptr);
        QSignalSpy shown(&dock, &views::PreviewDock::previewShown);
        QElapsedTimer timer;
        timer.start();
        timespec c0{}, c1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
        dock.ShowEntry(jpeg);
        // Waits up to 60 s for the signal. A timeout, or a dock not showing an image, ends the
        // program with 1.
        if (!shown.wait(60000) || dock.Current() != views::PreviewDock::Showing::Image) return 1;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
        wall.push_back(timer.nsecsElapsed() / 1e6);
        // The process CPU clock covers every thread, in milliseconds like the wall time.
        cpu.push_back((c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6);
    }
    // Each list is sorted separately, and the element at size / 2 is its median; with an even run
    // count that is the upper middle.
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%llu-byte JPEG, %dx%d: time to first picture median %.0f ms wall, %.0f ms cpu (%zu runs)\n",
                static_cast<unsigned long long>(jpeg->size), dock.ShownImage().width(), dock.ShownImage().height(),
                wall[wall.size() / 2], cpu[cpu.size() / 2], wall.size());
    CloseVolumes();
    return 0;
}
