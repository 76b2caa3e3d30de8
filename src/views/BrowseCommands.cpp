/*
 * Routes the window's find, mask and filter commands to their dialogs and the mask session, then
 * refreshes the tree and the file list. Find makes a new dialog kept in findDialog_, and Find Next
 * carries on its search. Each result goes through Show, which selects the parent folder in the
 * tree before highlighting the entry in the list. The mask commands empty both views, let mask_
 * change the host's entry list, then rebuild the tree. Modal dialogs run through runDialog_, which
 * calls exec() unless a test replaces it.
 */
#include "BrowseCommands.h"

#include "CAddFileFilterDialog.h"
#include "CBrevanoTamsireView.h"
#include "CFileMaskDialog.h"
#include "CFindDialog.h"
#include "CLeftView.h"
#include "browse/FindSearch.h"
#include "scan/Strings.h"

namespace tamsire {

// The default runner returns exec()'s result code, which callers compare with QDialog::Accepted.
BrowseCommands::BrowseCommands(ProcessHost& host, CLeftView& tree, CBrevanoTamsireView& list, QWidget* parent)
    : QObject(parent), host_(host), tree_(tree), list_(list), parent_(parent),
      runDialog_([](QDialog& dialog) { return dialog.exec(); }) {}

BrowseCommands::~BrowseCommands() = default;

void BrowseCommands::Find() {
    // Each Find starts a new search from the first record ("Root").
    findDialog_ = std::make_unique<CFindDialog>(parent_);
    // Forwards F1 in the dialog to this object's own signal, so the frame handles help in one
    // place.
    connect(findDialog_.get(), &CFindDialog::helpRequested, this, &BrowseCommands::helpRequested);
    findDialog_->Search().Begin();
    // A cancelled dialog still replaces the earlier one, so a later Find Next continues the fresh
    // search, not the old one.
    if (runDialog_(*findDialog_) != QDialog::Accepted) return;
    Show(findDialog_->Search().Find(host_.App(), host_.Entries(), findDialog_->Pattern().toStdU16String(),
                                    findDialog_->MatchCase()));
}

void BrowseCommands::FindNext() {
    // No Find has run yet, so Find Next is switched off and the user is told.
    if (!findDialog_) {
        host_.App().m_bFindNextAvailable = 0;
        host_.ShowMessage(LoadString(61219));
        return;
    }
    Show(findDialog_->Search().FindNext(host_.App(), host_.Entries()));
}

// The folder is selected in the tree first, so the list shows that folder before the entry's row
// is looked up.
void BrowseCommands::Show(const FindOutcome& outcome) {
    if (outcome.Found()) {
        const EntryRecord& record = host_.Entries()[outcome.index];
        const uint32_t id = record.id;
        tree_.SelectFolder(record.parentId);
        list_.HighlightEntry(id);
    }
    // A message id of 0 means nothing to report; any other id is shown, found or not.
    if (outcome.messageId != 0) host_.ShowMessage(LoadString(outcome.messageId));
}

void BrowseCommands::ClearViews() {
    tree_.ClearTree();
    list_.ClearList();
}

void BrowseCommands::ShowNewList() {
    tree_.RebuildTree();
    tree_.CollapseTopFolders();
    tree_.ShowRoot(true);
}

void BrowseCommands::FileMask() {
    // clock_ supplies today's date for the mask criteria, and the dialog's messages go to the
    // host.
    CFileMaskDialog dialog(*clock_, [this](const QString& text) { host_.ShowMessage(text.toStdU16String()); },
                           parent_);
    connect(&dialog, &CFileMaskDialog::helpRequested, this, &BrowseCommands::helpRequested);
    // Cancel leaves the views and the mask as they were.
    if (runDialog_(dialog) != QDialog::Accepted) return;
    ClearViews();
    mask_.ApplyMask(host_, dialog.Criteria(), *clock_);
    ShowNewList();
}

void BrowseCommands::Unmask() {
    ClearViews();
    mask_.Unmask(host_);
    ShowNewList();
}

void BrowseCommands::HideEmptyFolders() {
    ClearViews();
    mask_.HideEmptyFolders(host_);
    ShowNewList();
}

void BrowseCommands::AddFileFilter() {
    CAddFileFilterDialog dialog(filter_, parent_);
    connect(&dialog, &CAddFileFilterDialog::helpRequested, this, &BrowseCommands::helpRequested);
    // The result is not checked, because the dialog itself restores the filter on cancel.
    runDialog_(dialog);
}

void BrowseCommands::RemoveFileFilter() { filter_.Clear(); }

void BrowseCommands::OnListReplacedByScan() {
    mask_.Reset();
    // The new list is whole again, so Hide Empty Folders has work to do.
    host_.App().m_bHideEmptyFolders = 0;
}

}  // namespace tamsire
