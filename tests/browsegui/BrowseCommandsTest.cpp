/*
 * Drives BrowseCommands' Find, Find Next, File Mask, Unmask, Hide Empty Folders and the file
 * filter commands against a small test tree, without showing real dialogs. The Window fixture
 * builds the state, the host, the tree view and the list view in member order. It wires the host
 * so each root and entry it records also reaches the tree, then fills the tree. Each test installs
 * a dialog runner that fills in the dialog the command creates and returns a result code. The
 * command's response is then read from the tree's selection, its dumped names, the host's messages
 * and the AppState flags.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "browse/BrowseFixture.h"
#include "support/RecordingHost.h"
#include "views/BrowseCommands.h"
#include "views/BrowsingViews.h"
#include "views/CAddFileFilterDialog.h"
#include "views/CBrevanoTamsireView.h"
#include "views/CFileMaskDialog.h"
#include "views/CFindDialog.h"
#include "views/CLeftView.h"
#include "views/FolderTreeModel.h"

namespace tamsire {
namespace {

// A host that feeds the tree as the frame does.
class TreeHost : public test::RecordingHost {
public:
    using RecordingHost::RecordingHost;
    // Null until the fixture assigns it. While it is null, both overrides do nothing, so entries
    // recorded before then never reach the tree.
    CLeftView* tree = nullptr;

protected:
    void OnRootCreated() override {
        if (tree) tree->OnRootCreated();
    }
    // Only the index is passed on; the tree reads the entry itself through the entry list it was
    // given at construction.
    void OnEntryAdded(size_t index) override {
        if (tree) tree->OnEntryAdded(index);
    }
};

// Members are built in declaration order. The views take host.Entries(), and commands takes
// parent's address, so moving a member above what it uses would hand a constructor an unbuilt
// object.
struct Window {
    AppState app;
    TreeHost host{app};
    CLeftView tree{app, host.Entries()};
    CBrevanoTamsireView list{app, host.Entries()};
    QWidget parent;
    BrowseCommands commands{host, tree, list, &parent};

    Window() {
        ConnectBrowsingViews(tree, list);
        // Must come before BuildSmallTree so the tree receives every root and entry as it is
        // added.
        host.tree = &tree;
        test::BuildSmallTree(host);
        // Puts a second a.doc in folder 7, so a search for that name has a second match for Find
        // Next to reach.
        test::AddTestEntry(host, 12, 7, u"a.doc", false, true, 10);  // a second a.doc, in pics
        tree.CollapseTopFolders();
        // Shows the root as its own node, which lets Find match the name "Root" and lets Dump
        // start with it.
        tree.ShowRoot(true);
        app.m_bScanPresent = 1;
    }
    // "Root(docs(old(deep)),empty,pics)": the tree's names in display order.
    std::string Dump(const QModelIndex& index = {}) {
        const QAbstractItemModel& model = tree.Model();
        std::string text;
        if (index.isValid()) text = model.data(index, Qt::DisplayRole).toString().toStdString();
        const int rows = model.rowCount(index);
        // A folder without children ends the recursion with just its name, e.g. "empty". The
        // invalid top index has no name, so its children are joined without brackets.
        if (rows == 0) return text;
        if (index.isValid()) text += "(";
        for (int row = 0; row < rows; ++row) text += (row ? "," : "") + Dump(model.index(row, 0, index));
        if (index.isValid()) text += ")";
        return text;
    }
    // The runner stands in for showing the dialog. It types the pattern, clicks Match Case when
    // asked and reports Accepted without calling the dialog's accept. Both values are captured by
    // copy because the runner outlives this call.
    void AnswerFind(const QString& pattern, bool matchCase = false) {
        commands.SetDialogRunner([pattern, matchCase](QDialog& dialog) {
            auto& find = dynamic_cast<CFindDialog&>(dialog);
            find.PatternEdit()->setText(pattern);
            if (matchCase) find.MatchCaseBox()->click();
            return int(QDialog::Accepted);
        });
    }
};

// Matching here ignores case, so "A.DOC" finds a.doc in docs (folder 2) and then in pics (folder
// 7). The third search finds nothing: it adds one message, clears the flag and leaves pics
// selected.
TEST(FindCommand, FindAndFindNextThroughTwoEntriesOfOneName) {
    Window w;
    w.AnswerFind(QStringLiteral("A.DOC"));
    w.commands.Find();
    EXPECT_EQ(w.tree.SelectedFolderId(), 2u);  // docs
    EXPECT_EQ(w.app.m_bFindNextAvailable, 1);
    EXPECT_TRUE(w.host.messages.empty());

    w.commands.FindNext();
    EXPECT_EQ(w.tree.SelectedFolderId(), 7u);  // pics
    EXPECT_EQ(w.app.m_bFindNextAvailable, 1);

    w.commands.FindNext();
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_EQ(w.host.messages[0], u"No more entries are available in the directory tree displayed");
    EXPECT_EQ(w.app.m_bFindNextAvailable, 0);
    EXPECT_EQ(w.tree.SelectedFolderId(), 7u);
}

// With Match Case on, the root's own name counts as a match. A Find that matches nothing reports
// it once and clears the Find Next flag.
TEST(FindCommand, RootIsFoundAndNothingFoundIsSaid) {
    Window w;
    w.AnswerFind(QStringLiteral("Root"), true);
    w.commands.Find();
    EXPECT_TRUE(w.host.messages.empty());
    EXPECT_EQ(w.app.m_bFindNextAvailable, 1);
    EXPECT_EQ(w.commands.FindDialog()->Search().LastFoundName(), u"Root");

    w.AnswerFind(QStringLiteral("*.*"));
    w.commands.Find();
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_EQ(w.host.messages[0], u"No matching entry found in the directory tree displayed");
    EXPECT_EQ(w.app.m_bFindNextAvailable, 0);
}

// The rejected second Find leaves the flag as the first Find set it. Find Next still reports that
// nothing is left and then clears the flag.
TEST(FindCommand, CancelKeepsTheFlagAndFindNextThenHasNothing) {
    Window w;
    w.AnswerFind(QStringLiteral("a.doc"));
    w.commands.Find();
    w.commands.SetDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    w.commands.Find();
    EXPECT_EQ(w.app.m_bFindNextAvailable, 1);
    w.commands.FindNext();
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_EQ(w.host.messages[0], u"No more entries are available in the directory tree displayed");
    EXPECT_EQ(w.app.m_bFindNextAvailable, 0);
}

// A *.txt mask leaves only the docs/old/deep branch, selects folder 0 and clears the busy flag.
// Unmask restores the same dump and a total of 12 entries.
TEST(MaskCommands, MaskThenUnmaskRebuildsTheTree) {
    Window w;
    const std::string full = w.Dump();
    EXPECT_EQ(full, "Root(docs(old(deep)),empty,pics)");
    w.commands.SetDialogRunner([](QDialog& dialog) {
        auto& mask = dynamic_cast<CFileMaskDialog&>(dialog);
        mask.MaskEdit()->setText(QStringLiteral("*.txt"));
        mask.OkButton()->click();
        // Returns whatever the OK button's handler set, so a mask the dialog refuses would show up
        // as not accepted.
        return dialog.result();
    });
    w.commands.FileMask();
    EXPECT_EQ(w.Dump(), "Root(docs(old(deep)))");
    EXPECT_TRUE(w.commands.MaskApplied());
    EXPECT_EQ(w.tree.SelectedFolderId(), 0u);
    EXPECT_EQ(w.app.m_bBusy, 0);

    w.commands.Unmask();
    EXPECT_EQ(w.Dump(), full);
    EXPECT_FALSE(w.commands.MaskApplied());
    EXPECT_EQ(w.app.scanner->totals.entryCount, 12u);
}

// Hide Empty Folders removes "empty" and also old(deep) under docs, since they hold no files. It
// counts as a mask in force, but not one Unmask can undo.
TEST(MaskCommands, CancelledMaskChangesNothingAndHideEmptyFoldersIsForGood) {
    Window w;
    w.commands.SetDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    w.commands.FileMask();
    EXPECT_FALSE(w.commands.MaskApplied());
    EXPECT_EQ(w.host.Entries().Size(), 12u);

    w.commands.HideEmptyFolders();
    EXPECT_EQ(w.Dump(), "Root(docs,pics)");
    EXPECT_FALSE(w.commands.MaskApplied());  // Unmask is not offered
    EXPECT_TRUE(w.commands.MaskInForce());
    EXPECT_EQ(w.app.m_bHideEmptyFolders, 1);
}

// Include and Add start disabled. Typed text enables Add, and Add moves the text into the list and
// clears the edit. Exclude then closes the dialog with one exclude filter.
TEST(FilterCommands, AddIncludeExcludeCancelAndRemove) {
    Window w;
    w.commands.SetDialogRunner([](QDialog& dialog) {
        auto& d = dynamic_cast<CAddFileFilterDialog&>(dialog);
        EXPECT_FALSE(d.IncludeButton()->isEnabled());
        EXPECT_FALSE(d.AddButton()->isEnabled());
        d.TextEdit()->setText(QStringLiteral("*.doc"));
        EXPECT_TRUE(d.AddButton()->isEnabled());
        d.AddButton()->click();
        EXPECT_TRUE(d.TextEdit()->text().isEmpty());
        EXPECT_EQ(d.List()->count(), 1);
        EXPECT_TRUE(d.ExcludeButton()->isEnabled());
        d.ExcludeButton()->click();
        return d.result();
    });
    w.commands.AddFileFilter();
    ASSERT_EQ(w.commands.Filter().Texts().size(), 1u);
    EXPECT_EQ(w.commands.Filter().Mode(), FilterMode::Exclude);

    // Cancel after adding leaves the list as it was.
    w.commands.SetDialogRunner([](QDialog& dialog) {
        auto& d = dynamic_cast<CAddFileFilterDialog&>(dialog);
        EXPECT_EQ(d.List()->count(), 1);
        // Include is enabled at the start here because the list opens with the filter kept from
        // the first run.
        EXPECT_TRUE(d.IncludeButton()->isEnabled());
        d.TextEdit()->setText(QStringLiteral("*.tmp"));
        d.AddButton()->click();
        // The rejected result makes the command keep its previous list, so the *.tmp added in this
        // run is discarded.
        d.reject();
        return d.result();
    });
    w.commands.AddFileFilter();
    ASSERT_EQ(w.commands.Filter().Texts().size(), 1u);
    EXPECT_EQ(w.commands.Filter().Texts()[0], u"*.doc");

    w.commands.RemoveFileFilter();
    EXPECT_TRUE(w.commands.Filter().Empty());
}

}  // namespace
}  // namespace tamsire
