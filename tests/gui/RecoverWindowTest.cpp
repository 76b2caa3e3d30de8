// Recovery in the window: a scan reopened from a file reads the volume it
// was made of (asking where it is when it is gone, refusing another one),
// and the run ends with a summary that can open the destination.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>

#include "MainFrame.h"
#include "MessageLog.h"
#include "RecoverAction.h"
#include "RecoverSummaryDlg.h"
#include "scanfile/ScanInfo.h"
#include "support/Fixtures.h"

namespace tamsire {
namespace {

namespace fs = std::filesystem;

// Runs RunRecoverAction in a main window, with every dialog it can raise replaced by
// RecoverPrompts callbacks that SetUp installs and TearDown restores. Each test copies the FAT16
// fixture into its own directory named after the test, so renaming that image or recovering into
// the directory touches nothing shared. The callbacks return the destination_ and answer_ the test
// sets before each run, and they record each question and each summary so the test can compare
// them with the files FilesIn counts on disk. FilesIn counts regular files recursively and stops
// at the first error, so a missing directory gives 0.
size_t FilesIn(const std::string& dir) {
    size_t n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) ++n;
    return n;
}

class RecoverWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The prompts are shared state; saving them here lets TearDown put the originals back so
        // later tests see no stubs.
        saved_ = CurrentRecoverPrompts();
        work_ = test::TempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(work_);
        image_ = work_ + "/volume.img";
        // copy_file with default options throws if the target exists, so a leftover copy from an
        // earlier run of the same test stops SetUp here.
        fs::copy_file(test::FixtureImage("fat16.img"), image_);
        RecoverPrompts& p = CurrentRecoverPrompts();
        p.chooseDestination = [this](QWidget*, const QString&) { return QString::fromStdString(destination_); };
        // Each request for the source volume is recorded with its reason, and the test's answer_
        // is returned as the chosen path.
        p.locateSource = [this](QWidget*, const QString& why) {
            asked_ << why;
            return QString::fromStdString(answer_);
        };
        // Any confirmation requested for an unproven case is answered no.
        p.confirmUnproven = [](QWidget*, const QString&) { return false; };
        // Keeps every result shown and the folder it was shown for, so the tests can check that
        // the summary is skipped on a refused run and present on a good one.
        p.showSummary = [this](QWidget*, const RecoverResult& r, const QString& where) {
            summaries_.push_back(r);
            summaryFolder_ = where;
        };
    }
    void TearDown() override { CurrentRecoverPrompts() = saved_; }

    // A window that scans the image and saves the scan.
    std::string SavedScan() {
        AppState app;
        CMainFrame frame(app);
        frame.SetPrompter([](const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) { return QMessageBox::No; });
        // A helper that returns a value cannot use ASSERT, so failures are only recorded and the
        // path is returned anyway.
        EXPECT_TRUE(frame.OpenDiskImage(QString::fromStdString(image_)));
        const std::string dat = work_ + "/scan.DAT";
        EXPECT_TRUE(SaveScanInfo(frame, dat));
        return dat;
    }

    RecoverPrompts saved_;
    std::string work_, image_, destination_, answer_;
    QStringList asked_;
    std::vector<RecoverResult> summaries_;
    QString summaryFolder_;
};

TEST_F(RecoverWindow, AReopenedScanAsksWhereItsVolumeIsAndRefusesAnotherOne) {
    const std::string dat = SavedScan();
    const std::string moved = work_ + "/moved.img";
    // Moving the image away leaves the path recorded in the scan pointing at nothing, which is
    // what makes the recovery call locateSource.
    fs::rename(image_, moved);

    AppState app;
    CMainFrame frame(app);
    QStringList messages;
    frame.SetPrompter([&](const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
        messages << text;
        return QMessageBox::Ok;
    });
    // Another image loaded first must not be read for the reopened scan.
    ASSERT_TRUE(frame.OpenDiskImage(QString::fromStdString(test::FixtureImage("fat12.img"))));
    ASSERT_TRUE(frame.OpenScanInfoFile(QString::fromStdString(dat)));

    FileFilter noFilter;
    answer_ = test::FixtureImage("fat12.img");  // the wrong volume
    destination_ = work_ + "/wrong";
    fs::create_directories(destination_);
    // First run: the answer is the fat12 image, which must be refused, so nothing is written, no
    // summary is shown, and the last message names the offered file.
    RunRecoverAction(frame, &frame, noFilter, false);
    ASSERT_EQ(asked_.size(), 1);
    EXPECT_TRUE(asked_[0].contains("volume.img")) << asked_[0].toStdString();
    EXPECT_EQ(FilesIn(destination_), 0u);
    EXPECT_TRUE(summaries_.empty());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.back().contains("fat12.img") && messages.back().contains("another volume"))
        << messages.back().toStdString();

    answer_ = moved;
    destination_ = work_ + "/right";
    fs::create_directories(destination_);
    RunRecoverAction(frame, &frame, noFilter, false);
    // The volume is asked for again, so the refused answer was not kept as the source.
    EXPECT_EQ(asked_.size(), 2);
    ASSERT_EQ(summaries_.size(), 1u);
    // At least three files come out of the fixture, none fail, and the file count on disk matches
    // the summary exactly.
    EXPECT_GE(summaries_[0].recovered, 3u);
    EXPECT_EQ(summaries_[0].failed, 0u);
    EXPECT_EQ(FilesIn(destination_), summaries_[0].recovered);
    EXPECT_EQ(summaryFolder_.toStdString(), destination_);
}

TEST_F(RecoverWindow, AFilterInForceIsNamedInTheLogAndTheSummary) {
    AppState app;
    CMainFrame frame(app);
    frame.SetPrompter([](const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) { return QMessageBox::Ok; });
    ASSERT_TRUE(frame.OpenDiskImage(QString::fromStdString(image_)));
    destination_ = work_ + "/out";
    fs::create_directories(destination_);
    // Exclude mode with a pattern that matches no file keeps every file but still leaves a filter
    // in force, and that filter is what the log and summary must name.
    FileFilter keepAll;
    keepAll.SetMode(FilterMode::Exclude);
    ASSERT_TRUE(keepAll.Add(u"*.nothing"));
    RunRecoverAction(frame, &frame, keepAll, false);
    ASSERT_EQ(summaries_.size(), 1u);
    EXPECT_NE(summaries_[0].filterNote.find("*.nothing"), std::string::npos);
    bool named = false;
    for (const LogRowText& row : frame.MessageLog()->Rows())
        named = named || (row.activity.find(u"*.nothing") != std::u16string::npos);
    EXPECT_TRUE(named) << "the first row of the recovery names the filter";

    // The dialog is built straight from the recorded result; its fourth line must hold the
    // destination and its fifth the filter note.
    RecoverSummaryDlg dialog(summaries_[0], QString::fromStdString(destination_));
    const QStringList lines = dialog.Lines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[3].contains(QString::fromStdString(destination_)));
    EXPECT_TRUE(lines[4].contains("*.nothing"));
    ASSERT_NE(dialog.OpenButton(), nullptr);
}

// A single row with a very long message in a 600-wide pane must widen the second column to the
// full text width rather than cut it.
TEST(MessageLogPane, ALongSummaryRowIsShownInFull) {
    CMessageLog log;
    log.resize(600, 200);
    const std::u16string summary =
        u"1234 files recovered (987654321 bytes), 12 of them partly, 3 with warnings, 5 not recovered, 77 folders "
        u"(file filter: only *.doc; *.txt; *.xls, 60 files left out)";
    log.AddRow(u"", summary, u"", 4);
    auto* list = log.findChild<QTreeWidget*>("messageLogList");
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance(QString::fromStdU16String(summary)));
}

}  // namespace
}  // namespace tamsire
