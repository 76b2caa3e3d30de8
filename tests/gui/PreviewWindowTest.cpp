// The preview dock in the main window: it follows the file list's current
// row, shows a file's content, and empties for a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableView>

#include "MainFrame.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "support/Fixtures.h"
#include "views/CBrevanoTamsireView.h"
#include "views/FileListModel.h"
#include "views/PreviewDock.h"

namespace tamsire {
namespace {

// Opens the FAT16 fixture in a shown main window, finds the first folder row and the first file
// row with nonzero size in the list model, then makes each the list's current row and waits for
// the dock's previewShown signal. A file must end in a content view rather than the Message or
// Reading state, with text unless an image is shown; a folder must end in Message. The prompter
// answers No to every question so opening never blocks. The spy is created before the index moves
// so that an emission made at once is counted, and wait() covers a read that finishes later.
TEST(PreviewWindow, FollowsTheListsCurrentRow) {
    AppState app;
    CMainFrame frame(app);
    frame.SetPrompter([](const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) { return QMessageBox::No; });
    frame.show();
    ASSERT_TRUE(frame.OpenDiskImage(QString::fromStdString(test::FixtureImage("fat16.img"))));
    QApplication::processEvents();

    views::PreviewDock* dock = frame.Preview();
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    QTableView* list = frame.GetListView()->DetailsView();
    const auto& model = frame.GetListView()->Model();
    int fileRow = -1, folderRow = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        // RecordAt turns a model row into the index into Entries(), where the folder flag and size
        // are read.
        const EntryRecord& entry = frame.Entries()[model.RecordAt(row)];
        if (entry.IsFolder() && folderRow < 0) folderRow = row;
        if (!entry.IsFolder() && entry.size > 0 && fileRow < 0) fileRow = row;
    }
    ASSERT_GE(fileRow, 0);
    ASSERT_GE(folderRow, 0);

    auto makeCurrent = [&](int row) {
        QSignalSpy shown(dock, &views::PreviewDock::previewShown);
        list->selectionModel()->setCurrentIndex(model.index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
        return shown.count() > 0 || shown.wait(10000);
    };
    ASSERT_TRUE(makeCurrent(fileRow));
    EXPECT_NE(dock->Current(), views::PreviewDock::Showing::Message);
    EXPECT_NE(dock->Current(), views::PreviewDock::Showing::Reading);
    EXPECT_FALSE(dock->ShownText().isEmpty() && dock->Current() != views::PreviewDock::Showing::Image);

    ASSERT_TRUE(makeCurrent(folderRow));
    EXPECT_EQ(dock->Current(), views::PreviewDock::Showing::Message);
}

}  // namespace
}  // namespace tamsire
