// Marking in the main window on a scanned FAT16 image: real clicks on the
// check boxes, Space and Tab, Select All and Unselect All with their menu
// rules, the "Marked" pane, and marks across a save, a reopen and a new scan.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "CommandIds.h"
#include "MainFrame.h"
#include "support/Fixtures.h"
#include "views/FileListModel.h"
#include "views/FolderTreeModel.h"
#include "views/MarkCommands.h"
#include "views/ViewItemDelegate.h"

namespace tamsire {
namespace {

using namespace cmd;

// Each test gets a fresh main window that has opened the fat16.img fixture and is shown and
// active. This lets real mouse clicks and key presses reach its views.
class FrameMarkingTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<CMainFrame>(app);
        // Replaces message boxes: it answers Ok whenever Ok is offered and No otherwise, so no
        // dialog waits for a user.
        frame->SetPrompter([](const QString&, QMessageBox::StandardButtons buttons, QMessageBox::Icon) {
            return (buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        });
        frame->SetPumpInterval(std::chrono::milliseconds(0));
        // A size and a shown window give the views real geometry, which visualRect and the hit
        // test in PointOn depend on.
        frame->resize(1000, 700);
        frame->show();
        // If the image does not open, the fatal assertion ends SetUp and the test body is skipped.
        ASSERT_TRUE(frame->OpenDiskImage(Image()));
        // Making the window active lets setFocus and hasFocus behave as they do for a user.
        QApplication::setActiveWindow(frame.get());
    }
    static QString Image() { return QString::fromStdString(test::FixtureImage("fat16.img")); }
    bool Enabled(int id) const { return frame->MenuAction(id)->isEnabled(); }
    EntryList& Entries() { return frame->Entries(); }
    CLeftView& Tree() { return *frame->GetTreeView(); }
    QTableView& List() { return *frame->GetListView()->DetailsView(); }
    // Returns the first record whose name matches exactly. When none matches it records a failure
    // and returns 0, so the test goes on against record 0.
    size_t Record(const char16_t* name) {
        for (size_t k = 0; k < Entries().Size(); ++k)
            if (Entries()[k].name == name) return k;
        ADD_FAILURE() << "no entry";
        return 0;
    }
    // Finds the list row by its Name cell. It returns -1 with a failure when the name is not
    // listed.
    int Row(const char16_t* name) {
        const views::FileListModel& model = frame->GetListView()->Model();
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.CellText(row, views::kColumnName) == name) return row;
        ADD_FAILURE() << "no row";
        return -1;
    }
    uint8_t Mark(const char16_t* name) { return Entries()[Record(name)].markState; }
    // Formats totals through the frame's own formatter, so the result can be compared with
    // MarkedText. An empty `{}` gives the all-zero pane.
    QString MarkedPane(const marking::MarkTotals& totals) {
        return QString::fromStdU16String(CMainFrame::FormatTotals(totals.bytes, totals.files, totals.folders, true));
    }
    // A point on `part` of the item, found by the views' own hit test.
    static QPoint PointOn(const QAbstractItemView& view, const QModelIndex& index, views::ItemPart part) {
        const QRect rect = view.visualRect(index);
        // Scans across the row at its vertical centre until the views' hit test reports the part.
        // If it never does, it falls back to the centre and records a failure.
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (views::HitTestItem(view, index, QPoint(x, rect.center().y())) == part) return {x, rect.center().y()};
        ADD_FAILURE() << "no such part";
        return rect.center();
    }
    void Press(QWidget* widget, Qt::Key key) {
        // The Space event carries " " as its text, as a real key press would, while other keys
        // carry none. sendEvent delivers the event before returning.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(widget, &event);
    }

    // app is declared before frame, so it is built first and destroyed last, outliving the window
    // constructed from it.
    AppState app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameMarkingTest, SelectAllAndUnselectAllFollowTheMenuRules) {
    // After a fresh scan only Select All is enabled, because nothing is marked yet.
    EXPECT_TRUE(Enabled(kSelectAll));
    EXPECT_FALSE(Enabled(kUnselectAll));
    EXPECT_FALSE(Enabled(kRecoverSelected));

    frame->MenuAction(kSelectAll)->trigger();
    for (const EntryRecord& record : Entries()) EXPECT_EQ(record.markState, kMarked);
    // Both flags go to 1 once every record is marked.
    EXPECT_EQ(app.m_bAllMarked, 1u);
    EXPECT_EQ(app.m_bSomethingMarked, 1u);
    EXPECT_FALSE(Enabled(kSelectAll));
    EXPECT_TRUE(Enabled(kUnselectAll));
    EXPECT_TRUE(Enabled(kRecoverSelected));
    // The pane shows the scan's totals as the marked ones.
    const ScanTotals& scan = app.scanner->totals;
    EXPECT_EQ(frame->MarkedText(), QString::fromStdU16String(CMainFrame::FormatTotals(
                                       scan.totalBytes, int32_t(scan.fileCount), int32_t(scan.folderCount), true)));
    const auto& rows = frame->GetListView()->Model();
    // The list's check boxes must show the records' marks, not only the records themselves.
    for (int row = 0; row < rows.rowCount(); ++row)
        EXPECT_EQ(rows.data(rows.index(row, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    frame->MenuAction(kUnselectAll)->trigger();
    for (const EntryRecord& record : Entries()) EXPECT_EQ(record.markState, kUnmarked);
    EXPECT_EQ(app.m_bAllMarked, 0u);
    EXPECT_EQ(app.m_bSomethingMarked, 0u);
    // Once everything is unmarked, the pane equals the all-zero totals.
    EXPECT_EQ(frame->MarkedText(), MarkedPane({}));
    EXPECT_TRUE(Enabled(kSelectAll));
    EXPECT_FALSE(Enabled(kUnselectAll));
}

TEST_F(FrameMarkingTest, ClicksOnTheBoxesOfTheTreeAndTheList) {
    // The tree's box of "Nest" marks its subtree without moving the selection.
    const QModelIndex nest = Tree().Model().IndexOfRecord(Record(u"Nest"));
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, PointOn(Tree(), nest, views::ItemPart::MarkBox));
    // The box click leaves the tree's selection on the root.
    EXPECT_EQ(Tree().SelectedFolderId(), Tree().RootId());
    EXPECT_EQ(Mark(u"Nest"), kMarked);
    EXPECT_EQ(Mark(u"Deeper"), kMarked);
    EXPECT_EQ(Mark(u"Xone.txt"), kMarked);
    EXPECT_EQ(Mark(u"Xncient.txt"), kMarked) << "inside a deleted sub-folder";
    // The root holds unmarked entries besides Nest, so it turns partly marked.
    EXPECT_EQ(Mark(u"Root"), kPartlyMarked);
    EXPECT_EQ(frame->MarkedText(), MarkedPane(frame->Marks()->CountMarked()));
    EXPECT_TRUE(Enabled(kRecoverSelected));
    EXPECT_TRUE(Enabled(kUnselectAll));

    // A row's box in the list: the record follows and the click selects the row.
    const int row = Row(u"Xudget.xls");
    const QModelIndex cell = List().model()->index(row, views::kColumnName);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, PointOn(List(), cell, views::ItemPart::MarkBox));
    EXPECT_EQ(Mark(u"Xudget.xls"), kMarked);
    EXPECT_EQ(frame->GetListView()->SelectedRow(), row);
    // Clicking a row's box moves the focus flag to the list.
    EXPECT_EQ(app.m_bFocusInTree, 0u);
    EXPECT_EQ(frame->MarkedText(), MarkedPane(frame->Marks()->CountMarked()));
    // The expected byte count is written as its parts, 16183 in all, for the files marked by the
    // two clicks.
    EXPECT_EQ(frame->Marks()->CountMarked().bytes, 4321u + 640 + 2222 + 9000);
}

TEST_F(FrameMarkingTest, SpaceMarksInTheFocusedViewAndTabMovesTheFocus) {
    // Both the widget focus and the app's flag are set, so Space is taken as a tree key.
    ASSERT_TRUE(Tree().SelectFolder(Entries()[Record(u"Inner")].id));
    Tree().setFocus();
    app.m_bFocusInTree = 1;
    Press(&Tree(), Qt::Key_Space);
    EXPECT_EQ(Mark(u"Inner"), kMarked);
    // Nest holds more than Inner, so it goes grey.
    EXPECT_EQ(Mark(u"Nest"), kPartlyMarked);
    EXPECT_EQ(Tree().SelectedFolderId(), Entries()[Record(u"Inner")].id) << "the selection stays";

    // Tab to the list selects its first row ("Deeper", Inner's only entry);
    // Space unmarks it there, and Inner, holding no files, with it.
    Press(&Tree(), Qt::Key_Tab);
    ASSERT_TRUE(List().hasFocus());
    EXPECT_EQ(app.m_bFocusInTree, 0u);
    // Tab puts the list's first row under the selection, and that row is what the next Space
    // toggles.
    ASSERT_EQ(frame->GetListView()->SelectedRow(), 0);
    ASSERT_EQ(frame->GetListView()->Model().RecordAt(0), Record(u"Deeper"));
    Press(&List(), Qt::Key_Space);
    EXPECT_EQ(Mark(u"Deeper"), kUnmarked);
    EXPECT_EQ(Mark(u"Xone.txt"), kUnmarked);
    EXPECT_EQ(Mark(u"Inner"), kUnmarked);
    EXPECT_EQ(Mark(u"Nest"), kUnmarked);
    EXPECT_EQ(frame->GetListView()->SelectedRow(), 0);
    EXPECT_EQ(Tree().SelectedFolderId(), Entries()[Record(u"Inner")].id);
    EXPECT_EQ(app.m_bSomethingMarked, 0u);
    EXPECT_FALSE(Enabled(kUnselectAll));

    // Tab from the list brings the focus back to the tree.
    Press(&List(), Qt::Key_Tab);
    EXPECT_TRUE(Tree().hasFocus());
    EXPECT_EQ(app.m_bFocusInTree, 1u);
    Press(&Tree(), Qt::Key_Space);
    EXPECT_EQ(Mark(u"Inner"), kMarked);
    EXPECT_EQ(Mark(u"Xone.txt"), kMarked);
    EXPECT_EQ(app.m_bSomethingMarked, 1u);
}

TEST_F(FrameMarkingTest, MarksSurviveASaveAndReopenButNotANewScan) {
    ASSERT_TRUE(Tree().SelectFolder(Entries()[Record(u"Deeper")].id));
    // Marks Xone.txt through its row in Deeper's list, so Deeper, Inner and Nest all derive their
    // states from this one file.
    frame->Marks()->OnListMarkBox(Row(u"Xone.txt"));
    // The totals are taken before saving and are compared after the reopen.
    const marking::MarkTotals marked = frame->Marks()->CountMarked();
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("marks"));
    ASSERT_TRUE(frame->SaveScanInfoTo(saved));
    // Unselect All between the save and the reopen ensures the marks seen afterwards can come only
    // from the file.
    frame->MenuAction(kUnselectAll)->trigger();
    // The file is reopened under the saved name with ".DAT" appended, which the save must have
    // produced.
    ASSERT_TRUE(frame->OpenScanInfoFile(saved + QStringLiteral(".DAT")));
    EXPECT_EQ(Mark(u"Xone.txt"), kMarked);
    EXPECT_EQ(Mark(u"Deeper"), kMarked);
    EXPECT_EQ(Mark(u"Inner"), kMarked);
    EXPECT_EQ(Mark(u"Nest"), kPartlyMarked);
    EXPECT_EQ(frame->MarkedText(), MarkedPane(marked));
    EXPECT_TRUE(Enabled(kUnselectAll));

    // A new scan starts with nothing marked, and Select All available again.
    frame->MenuAction(kSelectAll)->trigger();
    ASSERT_TRUE(frame->OpenDiskImage(Image()));
    for (const EntryRecord& record : Entries()) EXPECT_EQ(record.markState, kUnmarked);
    EXPECT_TRUE(Enabled(kSelectAll));
    EXPECT_FALSE(Enabled(kUnselectAll));
    EXPECT_FALSE(Enabled(kRecoverSelected));
    EXPECT_EQ(frame->MarkedText(), MarkedPane({}));
}

}  // namespace
}  // namespace tamsire
