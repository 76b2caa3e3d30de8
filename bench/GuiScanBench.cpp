// Times scans of an image through the main window (offscreen), the way a
// user's scan runs: on the window's thread, pumping events as it goes.
// Prints the median wall time in seconds and the entry count.
//   gui_scan_bench IMAGE [RUNS]

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "MainFrame.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_scan_bench IMAGE [RUNS]\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    Q_INIT_RESOURCE(icons);
    const QString image = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<double> seconds;
    size_t entries = 0;
    for (int run = 0; run < runs; ++run) {
        tamsire::AppState app;
        tamsire::CMainFrame frame(app);
        frame.SetPrompter([](const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
            return QMessageBox::No;
        });
        frame.resize(1280, 800);
        frame.show();
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        if (!frame.OpenDiskImage(image)) return 1;
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        entries = frame.Entries().Size();
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.3f %zu\n", seconds[seconds.size() / 2], entries);
    return 0;
}
