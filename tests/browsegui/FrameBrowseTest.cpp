// Find, File Mask, Unmask and Hide Empty Folders from the main window's
// menu, on a scanned FAT16 image.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include "CommandIds.h"
#include "MainFrame.h"
#include "scan/Strings.h"
#include "support/Fixtures.h"
#include "views/BrowseCommands.h"
#include "views/CFileMaskDialog.h"
#include "views/CFindDialog.h"

namespace tamsire {
namespace {

using namespace cmd;

// Each test gets a shown main frame with the fat16.img fixture already opened.
class FrameBrowseTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<CMainFrame>(app);
        // Replaces message boxes: records each text and answers Ok when Ok is offered, otherwise
        // No.
        frame->SetPrompter([this](const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::Icon) {
            prompts.push_back(text);
            return (buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        });
        frame->SetPumpInterval(std::chrono::milliseconds(0));
        frame->show();
        ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(test::FixtureImage("fat16.img"))));
        // Drops any prompts from opening the image, so tests count only their own.
        prompts.clear();
    }
    // Sets only the pattern and reports Accepted, like the runner in the command tests.
    void AnswerFind(const QString& pattern) {
        frame->Browse()->SetDialogRunner([pattern](QDialog& dialog) {
            dynamic_cast<CFindDialog&>(dialog).PatternEdit()->setText(pattern);
            return int(QDialog::Accepted);
        });
    }
    // Reads the enabled state of the frame's menu action for a command id. This is how the tests
    // check which commands the menu offers.
    bool Enabled(int id) const { return frame->MenuAction(id)->isEnabled(); }

    // Declared before frame, so app is destroyed after the frame built on it.
    AppState app;
    std::unique_ptr<CMainFrame> frame;
    QStringList prompts;
};

// Find Next is offered only after a Find succeeds. *.txt selects Deeper, then Older, and a third
// search gives one prompt and turns Find Next off.
TEST_F(FrameBrowseTest, FindAndFindNextFromTheMenu) {
    EXPECT_TRUE(Enabled(kFind));
    EXPECT_FALSE(Enabled(kFindNext));
    AnswerFind(QStringLiteral("*.txt"));  // XONE.TXT and XNCIENT.TXT, shown in lower case as Windows does
    frame->MenuAction(kFind)->trigger();
    const auto deeper = frame->GetTreeView()->SelectedFolderId();
    ASSERT_TRUE(deeper.has_value());
    EXPECT_EQ(frame->Entries()[frame->Entries().FindFolderById(*deeper)].name, u"Deeper");
    EXPECT_TRUE(Enabled(kFindNext));

    frame->MenuAction(kFindNext)->trigger();
    const auto older = frame->GetTreeView()->SelectedFolderId();
    ASSERT_TRUE(older.has_value());
    EXPECT_EQ(frame->Entries()[frame->Entries().FindFolderById(*older)].name, u"Older");
    EXPECT_TRUE(prompts.isEmpty());

    frame->MenuAction(kFindNext)->trigger();
    ASSERT_EQ(prompts.size(), 1);
    // The expected text is loaded from the string table by id rather than written out.
    EXPECT_EQ(prompts[0], QString::fromStdU16String(LoadString(61219)));
    EXPECT_FALSE(Enabled(kFindNext));
}

// While a mask is applied, File Mask is off, Unmask is on and Find stays available. Unmask
// restores the entry count and totals text and swaps the two back.
TEST_F(FrameBrowseTest, MaskUnmaskAndHideEmptyFoldersFollowTheMenuRules) {
    const QString fullTotals = frame->TotalsText();
    const size_t fullSize = frame->Entries().Size();
    EXPECT_TRUE(Enabled(kFileMask));
    EXPECT_FALSE(Enabled(kUnmask));

    frame->Browse()->SetDialogRunner([](QDialog& dialog) {
        auto& mask = dynamic_cast<CFileMaskDialog&>(dialog);
        mask.MaskEdit()->setText(QStringLiteral("*.doc"));
        mask.OkButton()->click();
        return dialog.result();
    });
    frame->MenuAction(kFileMask)->trigger();
    EXPECT_EQ(frame->Entries().Size(), 2u);  // Root and Übersicht.doc
    EXPECT_NE(frame->TotalsText(), fullTotals);
    EXPECT_FALSE(Enabled(kFileMask));
    EXPECT_TRUE(Enabled(kUnmask));
    EXPECT_TRUE(Enabled(kFind));

    frame->MenuAction(kUnmask)->trigger();
    EXPECT_EQ(frame->Entries().Size(), fullSize);
    EXPECT_EQ(frame->TotalsText(), fullTotals);
    EXPECT_TRUE(Enabled(kFileMask));
    EXPECT_FALSE(Enabled(kUnmask));

    // Hide Empty Folders turns itself off, does not make Unmask available, and leaves the busy
    // flag cleared.
    frame->MenuAction(kHideEmptyFolders)->trigger();
    EXPECT_FALSE(Enabled(kHideEmptyFolders));
    EXPECT_FALSE(Enabled(kUnmask));
    EXPECT_EQ(app.m_bBusy, 0);

    // A scan file brings a whole list back, and with it Hide Empty Folders.
    const QString saved = QString::fromStdString(test::TempDir() + "/hidden");
    ASSERT_TRUE(frame->SaveScanInfoTo(saved));
    // The file is opened by the saved base name plus .DAT. Loading it replaces the list and offers
    // Hide Empty Folders and File Mask again.
    ASSERT_TRUE(frame->OpenScanInfoFile(saved + QStringLiteral(".DAT")));
    EXPECT_TRUE(Enabled(kHideEmptyFolders));
    EXPECT_TRUE(Enabled(kFileMask));
}

}  // namespace
}  // namespace tamsire
