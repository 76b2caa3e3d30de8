/*
 * Turns the application flags into a menu, tool bar and check state for each command id, with no
 * state of its own. ComputeCommandStates gives every id in the main menu layout a default entry,
 * then applies the menu rule sets in a fixed order, each overriding the previous for the ids it
 * names. The tool bar and check rules come last and write only their own fields.
 */
#include "MenuState.h"

#include <initializer_list>

#include "CommandIds.h"
#include "CommandTable.h"

namespace tamsire {

namespace {

using namespace cmd;

// BaseRules matches each position here against CommandFlags::language: language 2 disables the
// third entry and leaves the other four enabled.
constexpr int kLanguages[] = {kLangEnglish, kLangFrench, kLangGerman, kLangSpanish, kLangItalian};

void SetMenu(std::map<int, CommandState>& s, std::initializer_list<int> ids, bool enabled) {
    for (int id : ids) s[id].menuEnabled = enabled;
}
// Covers every id from first to last inclusive, so it relies on those ids being consecutive; any
// id in the range gets a map entry even if the menu layout lacks it.
void SetMenuRange(std::map<int, CommandState>& s, int first, int last, bool enabled) {
    for (int id = first; id <= last; ++id) s[id].menuEnabled = enabled;
}

// Before any scan, the open commands are on and anything needing a tree is off. Clear Log and Save
// Log follow logRowCount here, while TreeRules reads logHasRows.
void BaseRules(std::map<int, CommandState>& s, const CommandFlags& f) {
    SetMenu(s, {kSelectDrive, kOpenScanInfo, kOpenDiskImage, kExit}, true);
    SetMenu(s, {kRecoverAll, kRecoverSelected, kAddFileFilter, kRemoveFileFilter, kHideEmptyFolders}, false);
    SetMenuRange(s, kStop, kSaveScanInfo, false);
    SetMenu(s, {kClearLog, kSaveLog}, f.logRowCount != 0);
    SetMenu(s, {kAdvanceSettings, kToggleToolBar, kToggleStatusBar, kMessageLog}, true);
    SetMenu(s, {kGoUp}, false);
    SetMenuRange(s, kViewSmallIcons, kViewDetails, true);
    SetMenuRange(s, kArrangeByName, kArrangeByCreated, true);
    SetMenu(s, {kHelpTopics, kAbout, kSupport}, true);
    for (int i = 0; i < 5; ++i) s[kLanguages[i]].menuEnabled = f.language != i;
}

// Runs after BaseRules when busy or recovering. Arrange and Support are not named here, so they
// keep the values BaseRules gave them, and every language item is switched off.
void BusyRules(std::map<int, CommandState>& s) {
    SetMenu(s, {kSelectDrive, kOpenScanInfo, kOpenDiskImage}, false);
    SetMenu(s, {kExit}, true);
    SetMenu(s, {kRecoverAll, kRecoverSelected, kAddFileFilter, kRemoveFileFilter, kHideEmptyFolders}, false);
    SetMenu(s, {kStop}, true);
    SetMenuRange(s, kFind, kSaveLog, false);
    SetMenu(s, {kAdvanceSettings, kToggleToolBar, kToggleStatusBar, kMessageLog}, true);
    SetMenu(s, {kGoUp}, false);
    SetMenuRange(s, kViewSmallIcons, kViewDetails, true);
    SetMenu(s, {kHelpTopics, kAbout}, true);
    for (int id : kLanguages) s[id].menuEnabled = false;
}

// Runs last when a tree exists, so it wins for every id it names. Clear Log and Save Log are only
// switched on here, never off, and language items are left as the earlier sets made them.
void TreeRules(std::map<int, CommandState>& s, const CommandFlags& f) {
    SetMenu(s, {kSelectDrive, kOpenScanInfo, kOpenDiskImage, kExit, kRecoverAll}, true);
    s[kRecoverSelected].menuEnabled = f.somethingMarked;
    s[kAddFileFilter].menuEnabled = true;
    s[kRemoveFileFilter].menuEnabled = f.fileFiltersPresent;
    s[kHideEmptyFolders].menuEnabled = !f.emptyFoldersHidden;
    s[kStop].menuEnabled = false;
    s[kFind].menuEnabled = true;
    s[kFindNext].menuEnabled = f.findNextAvailable;
    s[kFileMask].menuEnabled = !f.maskApplied;
    s[kUnmask].menuEnabled = f.maskApplied;
    s[kSelectAll].menuEnabled = !f.allMarked;
    s[kUnselectAll].menuEnabled = f.somethingMarked;
    s[kSaveScanInfo].menuEnabled = !f.scanSaved;
    if (f.logHasRows) SetMenu(s, {kClearLog, kSaveLog}, true);
    SetMenu(s, {kAdvanceSettings, kToggleToolBar, kToggleStatusBar, kMessageLog}, true);
    s[kGoUp].menuEnabled = f.canGoUp;
    SetMenuRange(s, kViewSmallIcons, kViewDetails, true);
    SetMenu(s, {kHelpTopics, kAbout}, true);
}

// Writes only toolEnabled, so it never disturbs the menu rules. A busy or recovering state turns
// Stop on and the other listed buttons off, except Help Topics.
void ToolBarRules(std::map<int, CommandState>& s, const CommandFlags& f) {
    const bool busy = f.busy || f.recovering;
    s[kSelectDrive].toolEnabled = !busy;
    s[kRecoverAll].toolEnabled = f.treeAvailable && !busy;
    s[kAddFileFilter].toolEnabled = f.treeAvailable && !busy;
    s[kFind].toolEnabled = f.treeAvailable && !busy;
    s[kRecoverSelected].toolEnabled = f.somethingMarked && !busy;
    s[kStop].toolEnabled = busy;
    s[kFindNext].toolEnabled = f.findNextAvailable && !busy;
    s[kFileMask].toolEnabled = f.treeAvailable && !f.maskApplied && !busy;
    s[kGoUp].toolEnabled = f.treeAvailable && f.canGoUp && !busy;
    s[kHelpTopics].toolEnabled = true;
}

void Checks(std::map<int, CommandState>& s, const CommandFlags& f) {
    s[kMessageLog].checked = f.logVisible;
    s[kToggleToolBar].checked = f.toolBarVisible;
    s[kToggleStatusBar].checked = f.statusBarVisible;
    s[kViewLargeIcons].checked = f.listMode == ListMode::LargeIcons;
    s[kViewSmallIcons].checked = f.listMode == ListMode::SmallIcons;
    s[kViewList].checked = f.listMode == ListMode::List;
    s[kViewDetails].checked = f.listMode == ListMode::Details;
}

}  // namespace

// The loop creates defaults (enabled, unchecked) for popup items and one level of sub-items; ids
// of 0 or below are skipped.
std::map<int, CommandState> ComputeCommandStates(const CommandFlags& flags) {
    std::map<int, CommandState> states;
    for (const MenuNode& popup : MainMenuLayout()) {
        for (const MenuNode& item : popup.items) {
            if (item.id > 0) states[item.id];
            for (const MenuNode& sub : item.items)
                if (sub.id > 0) states[sub.id];
        }
    }
    BaseRules(states, flags);
    if (flags.busy || flags.recovering) BusyRules(states);
    if (flags.treeAvailable) TreeRules(states, flags);
    ToolBarRules(states, flags);
    Checks(states, flags);
    return states;
}

}  // namespace tamsire
