// Times scans of an image through the main window (offscreen), the way a
// user's scan runs: on the window's thread, pumping events as it goes.
// Prints the median wall time in seconds and the entry count.
//   gui_scan_bench IMAGE [RUNS] [commands]
//   gui_scan_bench list:N 1 commands   the commands on a made-up scan of N
//                                      entries (a tenth of them in one folder)
// With "commands", the window's commands are then timed on the last scan,
// from the menu as a user gives them (one line each on stderr): sorts of
// the fullest folder's list, Find and Find Next, a file mask and Unmask,
// Select All and Unselect All, Hide Empty Folders.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CommandIds.h"
#include "MainFrame.h"
#include "views/BrowseCommands.h"
#include "views/CBrevanoTamsireView.h"
#include "views/CFileMaskDialog.h"
#include "views/CFindDialog.h"
#include "views/CLeftView.h"
#include "views/FileListModel.h"

namespace {

using namespace tamsire;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    QCoreApplication::processEvents();  // the repaint that follows
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TimeCommands(CMainFrame& frame) {
    const auto report = [](const std::string& what, double seconds) {
        std::fprintf(stderr, "  %-44s %8.3f s\n", what.c_str(), seconds);
    };
    const auto run = [&](int id) { frame.MenuAction(id)->trigger(); };
    const EntryList& entries = frame.Entries();
    size_t fullest = 0;
    for (size_t k = 0; k < entries.Size(); ++k)
        if (entries[k].IsFolder() && entries[k].inTree &&
            entries.Contents(entries[k].id).size() > entries.Contents(entries[fullest].id).size())
            fullest = k;
    const std::string rows = std::to_string(entries.Contents(entries[fullest].id).size());
    report("open the fullest folder (" + rows + " entries)",
           Seconds([&] { frame.GetTreeView()->SelectFolder(entries[fullest].id); }));
    for (int column : {views::kColumnName, views::kColumnName, views::kColumnType, views::kColumnSize,
                       views::kColumnModified, views::kColumnFileId})
        report("sort its list by column " + std::to_string(column),
               Seconds([&] { frame.GetListView()->OnHeaderClicked(column); }));
    // The Find and File Mask dialogs answer with `pattern`.
    auto findAnswers = [&frame](QString pattern) {
        frame.Browse()->SetDialogRunner([pattern](QDialog& dialog) {
            dynamic_cast<CFindDialog&>(dialog).PatternEdit()->setText(pattern);
            return int(QDialog::Accepted);
        });
    };
    auto maskAnswers = [&frame](QString pattern) {
        frame.Browse()->SetDialogRunner([pattern](QDialog& dialog) {
            auto& mask = dynamic_cast<CFileMaskDialog&>(dialog);
            mask.MaskEdit()->setText(pattern);
            mask.OkButton()->click();
            return dialog.result();
        });
    };
    findAnswers(QStringLiteral("*.zzz-not-there"));
    report("Find of a name nowhere (whole list)", Seconds([&] { run(cmd::kFind); }));
    findAnswers(QStringLiteral("*.txt"));
    report("Find *.txt", Seconds([&] { run(cmd::kFind); }));
    report("Find Next", Seconds([&] { run(cmd::kFindNext); }));
    report("Select All", Seconds([&] { run(cmd::kSelectAll); }));
    report("Unselect All", Seconds([&] { run(cmd::kUnselectAll); }));
    maskAnswers(QStringLiteral("*.txt"));
    report("File Mask *.txt", Seconds([&] { run(cmd::kFileMask); }));
    report("Unmask", Seconds([&] { run(cmd::kUnmask); }));
    maskAnswers(QStringLiteral("*.*"));
    report("File Mask *.* (keeps everything)", Seconds([&] { run(cmd::kFileMask); }));
    report("Unmask", Seconds([&] { run(cmd::kUnmask); }));
    report("Hide Empty Folders", Seconds([&] { run(cmd::kHideEmptyFolders); }));
}

// The window as a user sees it, its questions answered No and printed.
void ShowQuietly(CMainFrame& frame) {
    frame.SetPrompter([](const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return QMessageBox::No;
    });
    frame.resize(1280, 800);
    frame.show();
    QCoreApplication::processEvents();
}

class MadeUpScanner final : public VolumeScanner {
public:
    FileSystemKind Kind() const override { return FileSystemKind::Fat; }
};

// A scan as the window gets it: 64 top folders of 7 sub-folders each, a
// tenth of the files in one of them and the rest spread over the others,
// names with a mix of extensions, a third deleted.
void MakeUpScan(CMainFrame& frame, uint32_t count) {
    frame.App().scanner = std::make_unique<MadeUpScanner>();
    frame.BeginProcess();
    frame.CreateRootEntry();
    ScanTotals& totals = frame.App().scanner->totals;
    totals = {1, 1, 0, 0};
    static const char16_t* kExt[] = {u"doc", u"txt", u"jpg", u"TXT", u"dll", u"tar.txt", u"pdf", u"bin"};
    uint32_t id = 2;
    std::vector<uint32_t> folders;
    for (uint32_t top = 0; top < 64; ++top) {
        EntryRecord folder;
        folder.id = id++;
        folder.parentId = kFatRootId;
        folder.attributes = kAttrFolder;
        frame.AddEntry(folder, u"Folder " + QString::number(top).toStdU16String());
        for (uint32_t sub = 0; sub < 7; ++sub) {
            EntryRecord inner = folder;
            inner.id = id++;
            inner.parentId = folder.id;
            inner.deleted = sub % 3 == 0;
            frame.AddEntry(inner, u"sub " + QString::number(sub).toStdU16String());
            folders.push_back(inner.id);
        }
        totals.entryCount += 8;
        totals.folderCount += 8;
    }
    for (uint32_t n = 0; totals.entryCount < count; ++n) {
        EntryRecord file;
        file.id = id++;
        file.parentId = n % 10 == 0 ? folders[0] : folders[(n * 2654435761u) % folders.size()];
        file.attributes = kAttrArchive;
        file.deleted = n % 3 == 0;
        file.size = (n * 7919u) % 5000000;
        file.firstCluster = (n * 104729u) % 3000000;
        file.modified = {(n * 31u) % 0xBF7F, ((20 + n % 26) << 9) | ((1 + n % 12) << 5) | (1 + n % 28)};
        file.created = file.accessed = file.modified;
        frame.AddEntry(file, u"file" + QString::number(n * 7u % 1000003u).toStdU16String() + u"." + kExt[n % 8]);
        totals.entryCount++, totals.fileCount++, totals.totalBytes += file.size;
        frame.PumpWaitingMessages();
    }
    frame.EndProcess();
    frame.GetTreeView()->CollapseTopFolders();
    frame.GetTreeView()->ShowRoot(true);
    frame.RefreshCommandStates();
}

}  // namespace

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
    const bool commands = argc > 3 && std::string(argv[3]) == "commands";
    if (image.startsWith(QStringLiteral("list:"))) {
        tamsire::AppState app;
        tamsire::CMainFrame frame(app);
        ShowQuietly(frame);
        const double made = Seconds([&] { MakeUpScan(frame, image.mid(5).toUInt()); });
        std::fprintf(stderr, "  %-44s %8.3f s\n", "made-up scan through the window", made);
        TimeCommands(frame);
        std::printf("%.3f %zu\n", made, frame.Entries().Size());
        return 0;
    }
    std::vector<double> seconds;
    size_t entries = 0;
    for (int run = 0; run < runs; ++run) {
        tamsire::AppState app;
        tamsire::CMainFrame frame(app);
        ShowQuietly(frame);
        const auto start = std::chrono::steady_clock::now();
        if (!frame.OpenDiskImage(image)) return 1;
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        entries = frame.Entries().Size();
        if (commands && run == runs - 1) TimeCommands(frame);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.3f %zu\n", seconds[seconds.size() / 2], entries);
    return 0;
}
