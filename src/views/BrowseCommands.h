#pragma once
// The window's Find, Find Next, File Mask, Unmask, Hide Empty Folders, Add
// File Filter and Remove File Filter commands. The frame calls these from
// its command handlers; they run the dialogs, the searches and the mask
// processes, and show their results in the tree and the file list.

#include <QDialog>
#include <QObject>
#include <functional>
#include <memory>

#include "browse/Clock.h"
#include "browse/FileFilter.h"
#include "browse/MaskRun.h"
#include "scan/ProcessHost.h"

namespace tamsire {

class CAddFileFilterDialog;
class CBrevanoTamsireView;
class CFileMaskDialog;
class CFindDialog;
class CLeftView;

class BrowseCommands : public QObject {
    Q_OBJECT
public:
    // `host` is the frame (its entry list is the one the views show);
    // `parent` owns the dialogs.
    BrowseCommands(ProcessHost& host, CLeftView& tree, CBrevanoTamsireView& list, QWidget* parent);
    ~BrowseCommands() override;

    void Find();
    void FindNext();
    void FileMask();
    void Unmask();
    void HideEmptyFolders();
    void AddFileFilter();
    void RemoveFileFilter();

    // A new scan or scan file replaces the list: the mask, the list set
    // aside and the hidden-empty-folders state go. The Find dialog's state
    // stays (Find Next is off already).
    void OnListReplacedByScan();

    // For the menu rules.
    bool MaskApplied() const { return mask_.CanUnmask(); }
    bool MaskInForce() const { return mask_.MaskInForce(); }
    const FileFilter& Filter() const { return filter_; }
    CFindDialog* FindDialog() const { return findDialog_.get(); }

    // Test seams: how a modal dialog runs (default: exec()), how a message
    // is shown (default: the host's ShowMessage), which clock says today.
    using DialogRunner = std::function<int(QDialog& dialog)>;
    void SetDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }
    void SetClock(const Clock& clock) { clock_ = &clock; }

signals:
    // F1 in one of the dialogs.
    void helpRequested();

private:
    void Show(const struct FindOutcome& outcome);
    // Empties both views before a list is replaced, and shows the new one after.
    void ClearViews();
    void ShowNewList();

    ProcessHost& host_;
    CLeftView& tree_;
    CBrevanoTamsireView& list_;
    QWidget* parent_;
    std::unique_ptr<CFindDialog> findDialog_;
    MaskSession mask_;
    FileFilter filter_;
    SystemClock systemClock_;
    const Clock* clock_ = &systemClock_;
    DialogRunner runDialog_;
};

}  // namespace tamsire
