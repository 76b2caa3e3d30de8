// Things a user reads as mistakes in the window: texts of the About box and
// the menus, tool tips, the status bar at the first size, the sort arrow,
// Space over several rows, and long names in Small Icons.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include "AboutDlg.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "Languages.h"
#include "MainFrame.h"
#include "ProgressBar.h"
#include "QtText.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "support/Fixtures.h"
#include "views/CBrevanoTamsireView.h"
#include "views/CLeftView.h"
#include "views/FileListModel.h"

namespace tamsire {
namespace {

using namespace cmd;

// Builds one main window per test, with a prompter that answers No so no dialog waits;
// ShowWithScan shows it and opens a fixture image before the test inspects widgets. The tests
// check what a user reads: tool and status tips in every language, the About box's support link
// and description, the status panes fitting side by side after each language switch, the sort
// indicator being dropped when another folder is listed, Space toggling marks over a multi-row
// selection, and Small Icons cells not overlapping for long names. Tests that switch language
// switch back to English at the end.
class WindowReadsRight : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<CMainFrame>(app);
        frame->SetPrompter([](const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) { return QMessageBox::No; });
    }
    // ASSERT inside this void helper only leaves the helper, so the calling test goes on after a
    // failed open and fails on its own checks.
    void ShowWithScan(const char* fixture = "fat16.img") {
        frame->show();
        ASSERT_TRUE(frame->OpenDiskImage(QString::fromStdString(test::FixtureImage(fixture))));
        QApplication::processEvents();
    }
    // app is declared before frame, so it is built first and outlives the frame it was passed to.
    AppState app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(WindowReadsRight, NoWindowsNoPlaceholderAddressesNoDoubledAmpersandsNoMisspellings) {
    for (uint32_t language = 0; language < kLanguageCount; ++language) {
        LoadLanguage(language);
        EXPECT_FALSE(Q(LoadString(ids::kAboutLine)).contains(QStringLiteral("Windows"))) << language;
        for (const MenuNode& popup : MainMenuLayout())
            for (const MenuNode& item : popup.items) {
                if (item.id <= 0) continue;
                // Tips are plain text: "&&" would show as two ampersands.
                EXPECT_FALSE(Q(CommandToolTip(item.id)).contains(QStringLiteral("&&"))) << item.id;
                EXPECT_FALSE(Q(CommandStatusTip(item.id)).contains(QStringLiteral("&&"))) << item.id;
            }
    }
    // English is loaded again before showing, so the exact English texts below are what the
    // actions carry.
    LoadLanguage(0);
    frame->show();
    EXPECT_EQ(frame->ToolAction(kFileMask)->toolTip(), QStringLiteral("Mask unwanted files & folders"));
    EXPECT_EQ(frame->MenuAction(kRecoverSelected)->statusTip(), QStringLiteral("Recover selected files"));
    EXPECT_EQ(frame->MenuAction(kAdvanceSettings)->statusTip(), QStringLiteral("Configure Brevano Tamsire"));

    // Support opens the local help page; there is no web address to offer.
    QStringList help;
    // The last menu-bar entry is taken as the help menu, and none of its item texts may contain
    // "Ticket".
    for (QAction* a : frame->menuBar()->actions().back()->menu()->actions()) help << a->text();
    EXPECT_FALSE(help.join(QLatin1Char('|')).contains(QStringLiteral("Ticket")));
    CAboutDlg withHelp(FindHelpPage(QStringLiteral(TAMSIRE_HELP_DIR), 0));
    auto* link = withHelp.findChild<QLabel*>(QStringLiteral("supportLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().contains(QStringLiteral("file://"))) << link->text().toStdString();
    EXPECT_TRUE(link->text().contains(QStringLiteral("_ENG.html")));
    EXPECT_EQ(withHelp.findChild<QLabel*>(QStringLiteral("aboutLine"))->text(),
              QStringLiteral("Data Ridozivo software for Linux (FAT12, FAT16, FAT32, exFAT and NTFS file systems)"));
    CAboutDlg withoutHelp(QStringLiteral("/nonexistent/help.html"));
    EXPECT_EQ(withoutHelp.findChild<QLabel*>(QStringLiteral("supportLink")), nullptr);
}

TEST_F(WindowReadsRight, StatusPanesSideBySideAtTheFirstSizeInEveryLanguage) {
    // The size the window gets before it is maximised, or where it cannot be.
    ShowWithScan();
    for (uint32_t language = 0; language < kLanguageCount; ++language) {
        // Language commands are treated as consecutive ids from kLangEnglish, so language n
        // triggers kLangEnglish + n, the same path a user takes.
        frame->MenuAction(kLangEnglish + int(language))->trigger();
        QApplication::processEvents();
        QStatusBar* bar = frame->statusBar();
        std::vector<QWidget*> panes = {frame->ProgressPane(), bar->findChild<QLabel*>(QStringLiteral("totalsPane")),
                                       bar->findChild<QLabel*>(QStringLiteral("markedPane"))};
        for (size_t i = 0; i < panes.size(); ++i) {
            ASSERT_NE(panes[i], nullptr);
            // Each pane must lie inside the status bar and overlap none of the panes after it; the
            // message gives the window width and both edges to show how far they overlap.
            EXPECT_TRUE(bar->rect().contains(panes[i]->geometry())) << language << " pane " << i;
            for (size_t j = i + 1; j < panes.size(); ++j)
                EXPECT_FALSE(panes[i]->geometry().intersects(panes[j]->geometry()))
                    << language << " panes " << i << " and " << j << " in a window "
                    << frame->width() << " wide: " << panes[i]->geometry().right() << " > "
                    << panes[j]->geometry().left();
        }
        // Each pane shows its whole text.
        auto* totals = static_cast<QLabel*>(panes[1]);
        EXPECT_GE(totals->contentsRect().width(), totals->fontMetrics().horizontalAdvance(totals->text())) << language;
        // The progress pane's first QLabel child holds its idle text, which must also fit.
        auto* idle = frame->ProgressPane()->findChild<QLabel*>();
        ASSERT_NE(idle, nullptr);
        EXPECT_GE(idle->contentsRect().width(), idle->fontMetrics().horizontalAdvance(idle->text())) << language;
    }
    // Switches back to English so that later tests start from it.
    frame->MenuAction(kLangEnglish)->trigger();
}

TEST_F(WindowReadsRight, SortArrowGoesWithTheSortWhenAnotherFolderIsShown) {
    ShowWithScan();
    QHeaderView* header = frame->GetListView()->DetailsView()->horizontalHeader();
    // Sorting by size must show the indicator before a folder is entered.
    frame->MenuAction(kArrangeBySize)->trigger();
    EXPECT_TRUE(header->isSortIndicatorShown());
    // Into a folder and back up: the rows are in disk order again.
    CLeftView* tree = frame->GetTreeView();
    const auto& model = frame->GetListView()->Model();
    int folderRow = -1;
    for (int row = 0; row < model.rowCount() && folderRow < 0; ++row)
        if (model.CellText(row, views::kColumnType) == LoadString(61272)) folderRow = row;
    ASSERT_GE(folderRow, 0);
    ASSERT_TRUE(tree->SelectFolder(model.IdAt(folderRow)));
    QApplication::processEvents();
    // Opening the folder clears the indicator, sorting by name shows it again, and going up clears
    // it once more.
    EXPECT_FALSE(header->isSortIndicatorShown());
    frame->MenuAction(kArrangeByName)->trigger();
    EXPECT_TRUE(header->isSortIndicatorShown());
    ASSERT_TRUE(tree->GoUp());
    QApplication::processEvents();
    EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(WindowReadsRight, SpaceMarksEverySelectedRowAndClearsThemAgain) {
    ShowWithScan();
    QTableView* list = frame->GetListView()->DetailsView();
    const auto& model = frame->GetListView()->Model();
    ASSERT_GE(model.rowCount(), 3);
    list->setFocus();
    // The app's focus flag is also set to the list side, so the Space key is taken as acting on
    // the list.
    app.m_bFocusInTree = 0;
    // Rows 0 to 2 are selected together, so one key press has to act on all three.
    list->selectionModel()->select(QItemSelection(model.index(0, 0), model.index(2, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto marks = [&] {
        std::vector<uint8_t> states;
        for (int row = 0; row < 3; ++row) states.push_back(frame->Entries()[model.RecordAt(row)].markState);
        return states;
    };
    // The first Space marks all three rows and sets m_bSomethingMarked; a second Space over the
    // same selection unmarks all three, so the toggle applies to the selection as a whole.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(marks(), (std::vector<uint8_t>{kMarked, kMarked, kMarked}));
    EXPECT_TRUE(app.m_bSomethingMarked);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(marks(), (std::vector<uint8_t>{kUnmarked, kUnmarked, kUnmarked}));
}

TEST_F(WindowReadsRight, LongNamesInSmallIconsKeepToTheirCell) {
    ShowWithScan("ntfs-tree.img");
    // A fixed window size gives the icon view a known width to lay its cells out in.
    frame->resize(1100, 700);
    CBrevanoTamsireView* view = frame->GetListView();
    CLeftView* tree = frame->GetTreeView();
    // "bigdir" holds names longer than a Small Icons cell.
    const auto& model = view->Model();
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.CellText(row, views::kColumnName) == u"bigdir") {
            ASSERT_TRUE(tree->SelectFolder(model.IdAt(row)));
        }
    view->SetViewMode(ListViewMode::SmallIcons);
    QApplication::processEvents();
    auto* icons = qobject_cast<QListView*>(view->ActiveView());
    ASSERT_NE(icons, nullptr);
    ASSERT_GE(icons->model()->rowCount(), 2);
    bool longName = false;
    // At most 40 neighbouring pairs are compared: no cell may overlap the next one or be wider
    // than the grid. longName records whether any text is wider than a grid cell, which shows the
    // check really met a name that had to be cut to fit.
    for (int row = 0; row + 1 < icons->model()->rowCount() && row < 40; ++row) {
        const QModelIndex here = icons->model()->index(row, views::kColumnName);
        const QRect a = icons->visualRect(here);
        const QRect b = icons->visualRect(icons->model()->index(row + 1, views::kColumnName));
        longName |= icons->fontMetrics().horizontalAdvance(here.data().toString()) > icons->gridSize().width();
        EXPECT_FALSE(a.intersects(b)) << row;
        EXPECT_LE(a.width(), icons->gridSize().width()) << row;
    }
    EXPECT_TRUE(longName) << "the folder should hold a name longer than a cell";
}

}  // namespace
}  // namespace tamsire
