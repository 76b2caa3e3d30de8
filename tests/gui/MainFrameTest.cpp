// The main window driven as a user would: scans of fixture images, Stop,
// closing, the log, and saving and reopening a scan.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QFile>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CommandIds.h"
#include "MainFrame.h"
#include "MessageLog.h"
#include "PartitionDlg.h"
#include "SelectDriveDlg.h"
#include "ProgressBar.h"
#include "QtText.h"
#include "cli/EntryTsv.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"
#include "support/Fixtures.h"

namespace tamsire {
namespace {

using namespace cmd;

// Decompresses the sample only once per process and caches the path in a static. If gzip fails,
// the path is empty, and any later open of it fails its assertion. TAMSIRE_SAMPLES is joined to
// the adjacent literals at compile time, and the single quotes guard paths against the shell.
std::string SampleImage() {
    static const std::string path = [] {
        const std::string out = test::TempDir() + "/sample-fat16.img";
        const std::string command = "gzip -dc '" TAMSIRE_SAMPLES "/sample-fat16.img.gz' > '" + out + "'";
        return std::system(command.c_str()) == 0 ? out : std::string();
    }();
    return path;
}

// Writes the window's entries through the same WriteTsv the command line uses, with the app's date
// style, so window and command-line output compare byte for byte. open_memstream sets buffer and
// size only once the stream is closed, so fclose must come before they are read, and free after.
std::string Tsv(const ProcessHost& host, const AppState& app) {
    const DateStyle style = DateStyleOf(app);
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = ::open_memstream(&buffer, &size);
    WriteTsv(out, host.Entries(), style);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class MainFrameTest : public ::testing::Test {
protected:
    // Each test gets a fresh AppState and frame, so flags and scans never carry over from one test
    // to the next.
    void SetUp() override {
        frame = std::make_unique<CMainFrame>(app);
        // Replaces every message box and records its text. The Stop question is answered Yes. Any
        // box offering Cancel gets the current value of answer, and every other box gets Ok if it
        // offers Ok, otherwise No.
        frame->SetPrompter([this](const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::Icon) {
            prompts.push_back(text);
            if (text == Q(LoadString(61229))) return QMessageBox::Yes;  // Stop? yes
            if (buttons & QMessageBox::Cancel) return answer;
            return (buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        });
        frame->resize(1100, 700);
        // Shown and sized so that the views have real geometry, which the focus and key tests
        // below need.
        frame->show();
    }
    // True only if a recorded prompt equals the whole loaded string for this id.
    bool Prompted(uint32_t id) const { return prompts.contains(Q(LoadString(id))); }

    AppState app;
    std::unique_ptr<CMainFrame> frame;
    QStringList prompts;
    // No by default, so a question about an unsaved scan lets a new scan go ahead without saving.
    QMessageBox::StandardButton answer = QMessageBox::No;
};

// Before any scan, Save and Stop are off and only the drive commands are on.
TEST_F(MainFrameTest, StartsIdleWithTitleAndEmptyLog) {
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Brevano Tamsire Zediduz Orod Odoridod 1.0"));
    EXPECT_TRUE(frame->MenuAction(kSelectDrive)->isEnabled());
    EXPECT_FALSE(frame->MenuAction(kSaveScanInfo)->isEnabled());
    EXPECT_FALSE(frame->ToolAction(kStop)->isEnabled());
    EXPECT_EQ(frame->MenuAction(kSelectDrive)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(frame->MenuAction(kOpenDiskImage)->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(frame->MenuAction(kSelectDrive)->statusTip(), QStringLiteral("Select Logical Drive"));
    EXPECT_EQ(frame->ToolAction(kStop)->toolTip(), QStringLiteral("Stop current process"));
}

// The menus and the tool bar in their order, separators as "-".
QStringList Entries(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST_F(MainFrameTest, MenusAndToolBarInTheirOrder) {
    const QList<QAction*> bar = frame->menuBar()->actions();
    ASSERT_EQ(Entries(bar), QStringList({"&Drive", "&File", "&Tools", "&View", "&Language", "&Help"}));
    EXPECT_EQ(Entries(bar[0]->menu()->actions()),
              QStringList({"&Select Logical Drive", "Open Disk &Image...", "-", "Open &Using Scan Information", "-",
                           "E&xit Brevano Tamsire"}));
    EXPECT_EQ(Entries(bar[1]->menu()->actions()),
              QStringList({"&Recover All Files && Folders", "Recover &Selected Files && Folders", "-",
                           "&Add File Filter", "Remove &File Filter"}));
    EXPECT_EQ(Entries(bar[2]->menu()->actions()),
              QStringList({"&Hide Empty Folders", "-", "Stop &Current Process", "-", "&Find", "Find &Next Item", "-",
                           "File &Mask", "Unmas&k", "-", "Select &All", "&Unselect All", "-", "Save Scan &Information",
                           "-", "&Clear Log", "Save &Log", "-", "A&dvance Settings"}));
    const QList<QAction*> view = bar[3]->menu()->actions();
    EXPECT_EQ(Entries(view), QStringList({"&Toolbar", "&Status Bar", "&Message Log", "-", "&Go Up", "-", "&Large Icons",
                                          "Small Ic&ons", "L&ist", "&Details", "-", "&Arrange"}));
    EXPECT_EQ(Entries(view.back()->menu()->actions()),
              QStringList({"By &Name", "By &Type", "-", "By &Size", "By &FileId", "-", "By &Accessed Date",
                           "By &Modified Date", "By &Created Date"}));
    EXPECT_EQ(Entries(bar[4]->menu()->actions()),
              QStringList({"&English", "-", "&Fran\u00e7ais", "-", "&Deutsch", "-", "E&spa\u00f1ol", "-", "&Italiano"}));
    EXPECT_EQ(Entries(bar[5]->menu()->actions()),
              QStringList({"&Help Topics", "-", "&About Brevano Tamsire", "-", "&View Our Support Section"}));
    QStringList tools;
    // Tool bar buttons are compared by the command number stored in each action's data.
    for (QAction* a : frame->ToolBar()->actions()) tools << (a->isSeparator() ? QStringLiteral("-") : QString::number(a->data().toInt()));
    EXPECT_EQ(tools, QStringList({"32772", "-", "32778", "-", "32782", "32783", "-", "32775", "32776", "-", "32784",
                                  "-", "32796", "32781", "-", "57667"}));
    EXPECT_EQ(frame->MenuAction(kRecoverSelected)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(frame->MenuAction(kFind)->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    EXPECT_EQ(frame->MenuAction(kFindNext)->shortcut(), QKeySequence(QStringLiteral("F3")));
}

TEST_F(MainFrameTest, ClosingRefusedWhileBusyAndAsksToSaveATree) {
    // The flag is set directly, so no scan has to be running for the close to be refused.
    app.m_bBusy = 1;
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(Prompted(61206));
    EXPECT_TRUE(frame->isVisible());

    app.m_bBusy = 0;
    app.m_bScanPresent = 1;
    prompts.clear();
    // With Cancel as the answer to the unsaved-scan question, the close is refused.
    answer = QMessageBox::Cancel;
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(Prompted(61227));

    app.m_bScanSaved = 1;  // saved: nothing to ask
    prompts.clear();
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(prompts.isEmpty());
}

// Each image is scanned once by the command line and once by the window. The window must print the
// same TSV, or both must reject the volume.
TEST_F(MainFrameTest, ScansThroughTheWindowMatchTheCommandLine) {
    struct Case {
        std::string image;
        std::optional<int> partition;
    };
    // The second and third cases scan partitions 1 and 5 of the same MBR disk; the fourth case
    // uses the GPT disk.
    std::vector<Case> cases = {{SampleImage(), std::nullopt},
                               {test::FixtureImage("disk-mbr.img"), 1},
                               {test::FixtureImage("disk-mbr.img"), 5},
                               {test::FixtureImage("disk-gpt.img"), 1}};
    for (const char* name : {"fat12.img", "fat12-fatdiff.img", "fat16.img", "fat16-loops.img", "fat32.img",
                             "fat32-badboot.img", "ntfs-small.img", "ntfs-tree.img", "dftt/6-fat-undel.dd",
                             "dftt/7-ntfs-undel.dd", "exfat-tree.img", "exfat-512.img"})
        cases.push_back({test::FixtureImage(name), std::nullopt});

    int scanned = 0;
    for (const Case& c : cases) {
        const std::string args =
            "scan --tsv '" + c.image + "'" + (c.partition ? " --partition " + std::to_string(*c.partition) : "");
        const test::CliResult cli = test::RunCli(args);
        // The log is never cleared inside the loop, so this scan's rows start at this index.
        const int rowsBefore = frame->MessageLog()->RowCount();
        ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(c.image), c.partition)) << c.image;
        EXPECT_EQ(app.m_bBusy, 0) << c.image;
        EXPECT_EQ(app.m_bAbort, 1) << c.image;
        EXPECT_FALSE(frame->ToolAction(kStop)->isEnabled());
        const auto rows = frame->MessageLog()->Rows();
        // The drive row comes first, then the scanner's own rows.
        ASSERT_GT(int(rows.size()), rowsBefore) << c.image;
        // The first new row is the drive row, with code 1, and it names the image and partition,
        // if one was given.
        EXPECT_EQ(frame->MessageLog()->RowCode(rowsBefore), 1);
        const std::string root = c.image + (c.partition ? " partition " + std::to_string(*c.partition) : "");
        EXPECT_EQ(FromUtf8("Logical drive " + root + " selected"), rows[size_t(rowsBefore)].activity);
        // When the command line fails, the window shows prompt 61226 and builds no tree. These
        // cases do not count toward scanned.
        if (cli.exitCode != 0) {
            // Not a usable volume for the tool either: the window says so and shows no tree.
            EXPECT_EQ(app.m_bScanPresent, 0) << c.image;
            EXPECT_TRUE(Prompted(61226)) << c.image;
            continue;
        }
        ++scanned;
        EXPECT_EQ(Tsv(*frame, app), cli.out) << c.image;
        EXPECT_EQ(app.m_bScanPresent, 1) << c.image;
        const ScanTotals& t = app.scanner->totals;
        // The totals pane must match FormatTotals applied to the scanner's own totals.
        EXPECT_EQ(frame->TotalsText(),
                  Q(CMainFrame::FormatTotals(t.totalBytes, int32_t(t.fileCount), int32_t(t.folderCount), false)));
        EXPECT_TRUE(frame->MenuAction(kSaveScanInfo)->isEnabled());
        EXPECT_TRUE(frame->GetTreeView()->currentIndex().isValid()) << "the root is shown";
    }
    // At least 12 of the 16 cases must give a tree.
    EXPECT_GE(scanned, 12);
    // Each new scan with an unsaved one present asked first (answered No here).
    EXPECT_TRUE(Prompted(61227));
}

TEST_F(MainFrameTest, StopKeepsThePartialTree) {
    const test::CliResult cli = test::RunCli("scan --tsv '" + SampleImage() + "'");
    ASSERT_EQ(cli.exitCode, 0);
    // One line per entry, minus the header line.
    const size_t fullCount = size_t(std::count(cli.out.begin(), cli.out.end(), '\n')) - 1;

    // With an interval of 0, the scan is expected to yield to the event loop often enough for the
    // zero-delay timer below to fire while OpenDiskImage is still running.
    frame->SetPumpInterval(std::chrono::milliseconds(0));
    bool pressed = false;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        // Pressed from the tool bar while the scan pumps, as a user would.
        if (!pressed && frame->Entries().Size() >= 4 && frame->ToolAction(kStop)->isEnabled()) {
            pressed = true;
            frame->ToolAction(kStop)->trigger();
        }
    });
    presser.start(0);
    ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(SampleImage())));
    presser.stop();

    ASSERT_TRUE(pressed);
    EXPECT_TRUE(Prompted(61229));
    EXPECT_GE(frame->Entries().Size(), 4u);
    // Fewer entries than the full command-line scan shows that the scan stopped early.
    EXPECT_LT(frame->Entries().Size(), fullCount);
    const auto rows = frame->MessageLog()->Rows();
    EXPECT_EQ(rows.back().text, u"Process aborted, user intervention");
    EXPECT_EQ(frame->MessageLog()->RowCode(int(rows.size()) - 1), 3);
    EXPECT_EQ(app.m_bScanPresent, 1);
    EXPECT_EQ(app.m_bBusy, 0);
    EXPECT_GT(frame->GetTreeView()->model()->rowCount(), 0) << "partial tree stays";
    // After the stop, the progress pane has gone back to its idle text.
    EXPECT_FALSE(frame->ProgressPane()->Active());
    EXPECT_EQ(frame->ProgressPane()->ShownText(), QStringLiteral("For Help, press F1"));
}

// A failed open after a good scan shows exactly one prompt naming the path and the reason, and
// leaves the earlier scan in place.
TEST_F(MainFrameTest, UnreadableSourceSaysWhyAndKeepsTheScan) {
    ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(SampleImage())));
    const size_t entries = frame->Entries().Size();
    prompts.clear();
    EXPECT_FALSE(frame->OpenDiskImage(QStringLiteral("/nonexistent/disk.img")));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.front().contains(QStringLiteral("Cannot open /nonexistent/disk.img for reading")));
    EXPECT_EQ(frame->Entries().Size(), entries);
    EXPECT_EQ(app.m_bScanPresent, 1);
}

TEST_F(MainFrameTest, ContainersOpenAsDiskImagesAndBrokenOnesSayWhy) {
    // Skipped where the image tool is missing.
    if (std::system("command -v qemu-img >/dev/null 2>&1") != 0) GTEST_SKIP() << "qemu-img is not installed";
    const std::string dir = test::TempDir();
    const std::string raw = test::FixtureImage("disk-mbr.img");
    // Named as a raw image: the window, too, tells a container by its content.
    const std::string image = dir + "/usb-stick.img";
    ASSERT_EQ(std::system(("qemu-img convert -O qcow2 " + raw + " " + image).c_str()), 0);
    const auto cli = test::RunCli("scan --tsv --partition 5 " + raw);
    ASSERT_EQ(cli.exitCode, 0);
    ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(image), 5));
    EXPECT_EQ(Tsv(*frame, app), cli.out) << "the container's partition 5 is the raw image's";
    const auto rows = frame->MessageLog()->Rows();
    bool typed = false;
    // At least one log row must name the container type.
    for (const auto& row : rows) typed = typed || row.text.find(u"Type QCOW2") != std::u16string::npos;
    EXPECT_TRUE(typed) << "the drive row names the container";

    // An overlay whose backing file is not beside it.
    ASSERT_EQ(std::system(("cd " + dir + " && qemu-img create -q -f qcow2 -b usb-stick.img -F qcow2 overlay.qcow2 && "
                           "mkdir moved && mv overlay.qcow2 moved/")
                              .c_str()),
              0);
    const size_t entries = frame->Entries().Size();
    prompts.clear();
    EXPECT_FALSE(frame->OpenDiskImage(QString::fromStdString(dir + "/moved/overlay.qcow2")));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.front().contains(QStringLiteral("the parent usb-stick.img cannot be found"))) << prompts.front().toStdString();
    EXPECT_EQ(frame->Entries().Size(), entries) << "the previous scan stays";
}

TEST_F(MainFrameTest, SaveAndReopenThroughTheCommands) {
    ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(SampleImage())));
    const std::string scanned = Tsv(*frame, app);
    const std::string dir = test::TempDir();
    // Replaces the file dialogs. Saving offers dir/mine, and opening offers dir/renamed.DAT.
    frame->SetFileChooser([&](CMainFrame::FileDialogKind kind) {
        if (kind == CMainFrame::FileDialogKind::SaveScan) return QString::fromStdString(dir + "/mine");
        if (kind == CMainFrame::FileDialogKind::OpenScan) return QString::fromStdString(dir + "/renamed.DAT");
        return QString();
    });
    QString proposal;
    // Records the name the window proposes for an existing file and answers Rename with
    // renamed.DAT.
    frame->SetScanNameAnswerer([&](const QString&, const QString& offered) {
        proposal = offered;
        return std::pair{ExistingFileChoice::Rename, QString::fromStdString(dir + "/renamed.DAT")};
    });

    frame->MenuAction(kSaveScanInfo)->trigger();
    // The window appends .DAT to the chosen name.
    ASSERT_TRUE(std::filesystem::exists(dir + "/mine.DAT"));
    EXPECT_EQ(app.m_bScanSaved, 1);
    // A saved scan turns its own Save command off.
    EXPECT_FALSE(frame->MenuAction(kSaveScanInfo)->isEnabled()) << "already saved";

    // Saving again under the same name asks for a new one.
    app.m_bScanSaved = 0;
    frame->RefreshCommandStates();
    frame->MenuAction(kSaveScanInfo)->trigger();
    EXPECT_TRUE(proposal.startsWith(QString::fromStdString(dir + "/HardDrv"))) << proposal.toStdString();
    ASSERT_TRUE(std::filesystem::exists(dir + "/renamed.DAT"));
    // The renamed save holds exactly the same bytes as the first one.
    EXPECT_EQ(ReadFile(dir + "/renamed.DAT"), ReadFile(dir + "/mine.DAT"));

    // Reopening gives back the original TSV and counts as saved, since the scan came from a file.
    frame->MenuAction(kOpenScanInfo)->trigger();
    EXPECT_EQ(Tsv(*frame, app), scanned);
    EXPECT_EQ(app.m_bScanPresent, 1);
    EXPECT_EQ(app.m_bScanSaved, 1);
    EXPECT_EQ(app.m_bBusy, 0);
    EXPECT_EQ(frame->MessageLog()->Rows().back().text, u"Process completed");
    EXPECT_TRUE(frame->GetTreeView()->currentIndex().isValid());
}

TEST_F(MainFrameTest, SaveLogWritesTheReport) {
    // The codes 4 and 0 do not appear in the report; only the three text columns do.
    frame->AddLogEntry(u"Creating directory tree", u"Process started", u"Started on X", 4);
    frame->AddLogEntry(u"", u"Process completed", u"Completed on Y", 0);
    frame->RefreshCommandStates();
    const std::string dir = test::TempDir();
    frame->SetFileChooser([&](CMainFrame::FileDialogKind) { return QString::fromStdString(dir + "/report.txt"); });
    frame->MenuAction(kSaveLog)->trigger();
    // Each entry's text and detail lines are indented by 20 spaces.
    const std::string in(20, ' ');
    // ".Txt" is appended to the chosen name. Lines end in CRLF, and the second entry's empty
    // activity produces no line at all.
    EXPECT_EQ(ReadFile(dir + "/report.txt.Txt"),
              "-------------------Message Log Report of Brevano Tamsire-------------------\r\n\r\n"
              "Creating directory tree\r\n" + in + "Process started\r\n" + in + "Started on X\r\n" + in +
                  "Process completed\r\n" + in + "Completed on Y\r\n");

    // Clearing the log empties it, drops the rows flag and disables Save Log.
    frame->MenuAction(kClearLog)->trigger();
    EXPECT_EQ(frame->MessageLog()->RowCount(), 0);
    EXPECT_EQ(app.m_bLogHasRows, 0);
    EXPECT_FALSE(frame->MenuAction(kSaveLog)->isEnabled());
}

TEST_F(MainFrameTest, MessageLogDockTogglesAndKeepsAMinimumHeight) {
    EXPECT_TRUE(frame->MenuAction(kMessageLog)->isChecked());
    // The log keeps a minimum height of at least 32.
    EXPECT_GE(frame->MessageLog()->minimumHeight(), 32);
    // Each trigger flips both the dock's visibility and the menu check mark.
    frame->MenuAction(kMessageLog)->trigger();
    EXPECT_TRUE(frame->LogDock()->isHidden());
    EXPECT_FALSE(frame->MenuAction(kMessageLog)->isChecked());
    frame->MenuAction(kMessageLog)->trigger();
    EXPECT_FALSE(frame->LogDock()->isHidden());
    EXPECT_TRUE(frame->MenuAction(kMessageLog)->isChecked());
}

TEST_F(MainFrameTest, InvalidVolumeEndsTheProcessWithAMessage) {
    const std::string junk = test::TempDir() + "/junk.img";
    // 64 KiB of 'z' opens fine as a file but holds no usable volume.
    std::ofstream(junk) << std::string(64 * 1024, 'z');
    // The image itself opens, so the call reports true. The scan then fails with prompt 61226, and
    // the window goes back to idle with no scan.
    EXPECT_TRUE(frame->OpenDiskImage(QString::fromStdString(junk)));
    EXPECT_TRUE(Prompted(61226));
    EXPECT_EQ(app.m_bBusy, 0);
    EXPECT_EQ(app.m_bScanPresent, 0);
    EXPECT_TRUE(frame->MenuAction(kSelectDrive)->isEnabled());
}

TEST_F(MainFrameTest, WholeDiskImageOffersItsPartitions) {
    // The partition dialog is answered as a user would: pick the second row.
    int rowsShown = -1;
    // Queued before the open. It fires inside the partition dialog's modal loop, picks the second
    // row and accepts. If no dialog is active at that moment, it does nothing and rowsShown stays
    // -1.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CPartitionDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        rowsShown = dialog->List()->topLevelItemCount();
        dialog->List()->setCurrentItem(dialog->List()->topLevelItem(1));
        dialog->accept();
    });
    const std::string image = test::FixtureImage("disk-mbr.img");
    ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(image)));
    EXPECT_EQ(rowsShown, 2);
    // The second row of the MBR fixture is partition 5.
    EXPECT_EQ(frame->MessageLog()->Rows().front().activity, u"Logical drive " + FromUtf8(image) + u" partition 5 selected");
    EXPECT_EQ(Tsv(*frame, app), test::RunCli("scan --tsv '" + image + "' --partition 5").out);

    // A partition number the table lacks is refused without touching the scan.
    prompts.clear();
    const size_t before = frame->Entries().Size();
    // The table has no partition 3, so the open returns false after exactly one prompt and the
    // entry count is unchanged.
    EXPECT_FALSE(frame->OpenDiskImage(QString::fromStdString(image), 3));
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(frame->Entries().Size(), before);
}

// A `dd` of a disk with 4096-byte sectors under an MBR: the image says
// 512, the table counts in 4096-byte sectors, and the dialog shows the
// partitions where they are (tests/fixtures/make-disk-4k.sh).
TEST_F(MainFrameTest, FourKibSectorDiskOffersItsPartitions) {
    // Skipped unless both mkfs.fat and fdisk are installed.
    if (std::system("command -v mkfs.fat >/dev/null 2>&1 && command -v fdisk >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mkfs.fat or fdisk is not installed";
    const std::string dir = test::TempDir();
    const std::string source = TAMSIRE_SOURCE;
    const std::string fat = dir + "/fat32.img", disk = dir + "/disk.img";
    // A FAT32 volume of 270000 KiB with 4096-byte sectors and one sector per cluster, later placed
    // as partition 1 beside the 4 KiB NTFS fixture.
    ASSERT_EQ(std::system(("truncate -s 270000K '" + fat + "' && mkfs.fat -F 32 -s 1 -S 4096 '" + fat + "' >/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("'" + source + "/tests/fixtures/make-disk-4k.sh' '" + disk + "' dos '" + fat + "' '" +
                           test::FixtureImage("ntfs-4k.img") + "'")
                              .c_str()),
              0);
    QStringList rows;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CPartitionDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dialog->List()->topLevelItem(i);
            // Each row is kept as the texts of columns 0, 1 and 4, joined by spaces.
            rows << item->text(0) + " " + item->text(1) + " " + item->text(4);
        }
        dialog->List()->setCurrentItem(dialog->List()->topLevelItem(1));
        dialog->accept();
    });
    ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(disk)));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith("1 FAT32 ")) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].endsWith(" 256")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("5 NTFS ")) << rows[1].toStdString();
    EXPECT_EQ(Tsv(*frame, app), test::RunCli("scan --tsv '" + disk + "' --partition 5").out);
    // A path from the NTFS fixture shows that partition 5 was read at its true offset in 4096-byte
    // sectors.
    EXPECT_NE(Tsv(*frame, app).find("\tgone/inner/deep.txt\t"), std::string::npos);
}

TEST_F(MainFrameTest, GoUpAndTabBetweenTheViews) {
    ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(SampleImage())));
    CLeftView* tree = frame->GetTreeView();
    // Go Up starts disabled because the root is selected.
    EXPECT_FALSE(frame->MenuAction(kGoUp)->isEnabled()) << "on Root";
    // Folder ids of the sample: Documents is the first folder after the root.
    ASSERT_TRUE(tree->SelectFolder(frame->Entries()[frame->Entries().Folders().front()].id));
    frame->RefreshCommandStates();
    EXPECT_TRUE(frame->ToolAction(kGoUp)->isEnabled());
    frame->ToolAction(kGoUp)->trigger();
    EXPECT_EQ(tree->SelectedFolderId(), tree->RootId());
    // After going up, the tree is back on the root and the can-go-up flag is cleared.
    EXPECT_EQ(app.m_bCanGoUp, 0);

    // Focus only moves within the active window, so the frame is made active before any keys are
    // sent.
    QApplication::setActiveWindow(frame.get());
    tree->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(tree, &tab);
    // Tab moves focus from the tree to the list's active view, makes the first row current, and
    // sets both focus flags.
    EXPECT_TRUE(frame->GetListView()->ActiveView()->hasFocus());
    EXPECT_EQ(app.m_bFocusInTree, 0u);
    EXPECT_EQ(app.m_bListFocusedOnce, 1u);
    EXPECT_EQ(frame->GetListView()->ActiveView()->currentIndex().row(), 0);
    // Enter on a folder row opens it: the list sees the key before the frame drops it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Enter on the current first row opens that folder in the tree, so the row must be a folder.
    QApplication::sendEvent(frame->GetListView()->ActiveView(), &enter);
    EXPECT_NE(tree->SelectedFolderId(), tree->RootId());
    EXPECT_EQ(app.m_bCanGoUp, 1);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Tab from the list returns focus to the tree.
    QApplication::sendEvent(frame->GetListView()->ActiveView(), &back);
    EXPECT_TRUE(tree->hasFocus());
    EXPECT_EQ(app.m_bFocusInTree, 1u);
}

// Rows are sorted by name, so sda1 comes first even though it was given second. Chosen follows the
// selected row rather than the order of the input vector.
TEST(SelectDriveDlg, RowsSortedByNameKeepTheirDrive) {
    auto drive = [](const char* name, const char* type, const char* size, const char* fileSystem, uint64_t bytes) {
        DriveListEntry d;
        d.name = name;
        d.typeText = type;
        d.sizeText = size;
        d.fileSystem = fileSystem;
        d.totalBytes = bytes;
        d.totalSectors = bytes / 512;
        return d;
    };
    std::vector<DriveListEntry> drives = {drive("/dev/sdb1", "REMOVABLE", "1.000 GB", "FAT32", uint64_t(1) << 30),
                                          drive("/dev/sda1", "FIXED", "20.000 GB", "NTFS", uint64_t(20) << 30)};
    CSelectDriveDlg dialog(drives);
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("/dev/sda1"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("NTFS"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("FIXED"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("20.000 GB"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("File System"));
    ASSERT_TRUE(dialog.Chosen());
    EXPECT_EQ(dialog.Chosen()->name, "/dev/sda1") << "the first row starts selected";
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(dialog.Chosen()->name, "/dev/sdb1");
    // With no row selected, Chosen is empty.
    list->clearSelection();
    EXPECT_FALSE(dialog.Chosen()) << "no row, no scan";
}

// Not a check: leaves a picture of the window after a scan of the sample
// image when TAMSIRE_SCREENSHOT names a file.
TEST_F(MainFrameTest, Screenshot) {
    // Skipped unless TAMSIRE_SCREENSHOT names a file.
    const QString path = qEnvironmentVariable("TAMSIRE_SCREENSHOT");
    if (path.isEmpty()) GTEST_SKIP() << "set TAMSIRE_SCREENSHOT=file.png to take one";
    frame->resize(1280, 800);
    ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(SampleImage())));
    auto* tree = frame->GetTreeView();
    // Opens every folder so that the picture shows the whole tree.
    tree->expandAll();
    EXPECT_TRUE(frame->grab().save(path));
}

}  // namespace
}  // namespace tamsire
