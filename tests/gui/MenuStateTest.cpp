// The command states of the three rule sets and the tool bar, as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandIds.h"
#include "MenuState.h"

namespace tamsire {
namespace {

using namespace cmd;

// Checks ComputeCommandStates against a table in which each StateCase pairs a CommandFlags, built
// by one of the small factory functions below, with the command ids whose menu entry and tool-bar
// button must be enabled or gray. RuleTable computes the states once per case and checks each
// listed id, so a case only constrains the ids it names; an id missing from all four lists is left
// unchecked. Several factories build on others (Busy on IdleWithLog, TreeEverything and
// BusyWithTree on Tree), so changing one flag set shifts every case built on it.
// ChecksFollowVisibilityAndListMode covers the checked marks, which the table never looks at.
struct StateCase {
    std::string name;
    CommandFlags flags;
    std::vector<int> menuOn, menuOff, toolOn, toolOff;
};

// A default CommandFlags is the idle state; the "idle" case expects kLangEnglish gray and the
// other languages enabled, so the default language value must select English.
CommandFlags Idle() { return {}; }
// Both the flag and a nonzero count are set; the case built on this expects Clear Log and Save Log
// enabled, while Save Scan Info stays gray because there is no tree.
CommandFlags IdleWithLog() {
    CommandFlags f;
    f.logHasRows = true;
    f.logRowCount = 3;
    return f;
}
// Starts from IdleWithLog so that the "busy" case shows log rows do not keep Clear Log and Save
// Log enabled during a run.
CommandFlags Busy() {
    CommandFlags f = IdleWithLog();
    f.busy = true;
    return f;
}
// Only recovering is set, not busy, yet its case expects Stop on and Select Drive off, so the
// rules must treat recovering the same as busy.
CommandFlags Recovering() {
    CommandFlags f;
    f.recovering = true;
    return f;
}
CommandFlags Tree() {
    CommandFlags f;
    f.treeAvailable = true;
    return f;
}
// Turns on every optional tree flag at once. Its case expects the commands that need a mark, mask,
// filter, find or parent to be enabled, and the ones already satisfied to be gray: Select All when
// all is marked, File Mask when a mask is applied, Save Scan Info once saved, and Hide Empty
// Folders once hidden.
CommandFlags TreeEverything() {
    CommandFlags f = Tree();
    f.somethingMarked = f.allMarked = f.maskApplied = f.scanSaved = f.emptyFoldersHidden = true;
    f.fileFiltersPresent = f.findNextAvailable = f.canGoUp = f.logHasRows = true;
    f.logRowCount = 2;
    return f;
}
// Busy and tree together: the menu follows the tree rules (Select Drive and Find on, Stop gray),
// while the tool bar keeps the busy rules (Stop on, Find gray).
CommandFlags BusyWithTree() {
    CommandFlags f = Tree();
    f.busy = true;
    return f;
}
// Language 2 is expected to gray kLangGerman and leave the other four language entries enabled.
CommandFlags German() {
    CommandFlags f;
    f.language = 2;
    return f;
}

// A function-local static built on the first call and returned by reference; each entry gives, in
// order, the name, flags, menu-on, menu-off, tool-on and tool-off ids.
const std::vector<StateCase>& Cases() {
    static const std::vector<StateCase> cases = {
        {"idle",
         Idle(),
         {kSelectDrive, kOpenScanInfo, kOpenDiskImage, kExit, kAdvanceSettings, kToggleToolBar, kToggleStatusBar,
          kMessageLog, kViewSmallIcons, kViewDetails, kArrangeByName, kArrangeByCreated, kHelpTopics, kAbout,
          kLangFrench, kLangItalian},
         {kRecoverAll, kRecoverSelected, kAddFileFilter, kRemoveFileFilter, kHideEmptyFolders, kStop, kFind,
          kFindNext, kFileMask, kUnmask, kSelectAll, kUnselectAll, kSaveScanInfo, kClearLog, kSaveLog, kGoUp,
          kLangEnglish},
         {kSelectDrive, kHelpTopics},
         {kRecoverAll, kRecoverSelected, kAddFileFilter, kFind, kFindNext, kFileMask, kGoUp, kStop}},
        {"idle with log rows", IdleWithLog(), {kClearLog, kSaveLog}, {kSaveScanInfo}, {}, {}},
        {"busy",
         Busy(),
         {kExit, kStop, kAdvanceSettings, kToggleToolBar, kToggleStatusBar, kMessageLog, kViewLargeIcons,
          kViewDetails, kHelpTopics, kAbout},
         {kSelectDrive, kOpenScanInfo, kOpenDiskImage, kRecoverAll, kRecoverSelected, kAddFileFilter,
          kRemoveFileFilter, kHideEmptyFolders, kFind, kFindNext, kFileMask, kUnmask, kSelectAll, kUnselectAll,
          kSaveScanInfo, kClearLog, kSaveLog, kGoUp, kLangEnglish, kLangFrench, kLangGerman, kLangSpanish,
          kLangItalian},
         {kStop, kHelpTopics},
         {kSelectDrive, kRecoverAll, kRecoverSelected, kAddFileFilter, kFind, kFindNext, kFileMask, kGoUp}},
        {"recovering counts as busy", Recovering(), {kStop}, {kSelectDrive, kLangFrench}, {kStop}, {kSelectDrive}},
        {"tree",
         Tree(),
         {kSelectDrive, kOpenScanInfo, kExit, kRecoverAll, kAddFileFilter, kHideEmptyFolders, kFind, kFileMask,
          kSelectAll, kSaveScanInfo, kAdvanceSettings, kMessageLog, kViewList, kHelpTopics},
         {kRecoverSelected, kRemoveFileFilter, kStop, kFindNext, kUnmask, kUnselectAll, kClearLog, kSaveLog, kGoUp},
         {kSelectDrive, kRecoverAll, kAddFileFilter, kFind, kFileMask},
         {kRecoverSelected, kFindNext, kGoUp, kStop}},
        {"tree with every option",
         TreeEverything(),
         {kRecoverSelected, kRemoveFileFilter, kFindNext, kUnmask, kUnselectAll, kClearLog, kSaveLog, kGoUp},
         {kHideEmptyFolders, kFileMask, kSelectAll, kSaveScanInfo, kStop},
         {kRecoverSelected, kFindNext, kGoUp},
         {kFileMask, kStop}},
        {"tree rules override busy rules", BusyWithTree(), {kSelectDrive, kFind}, {kStop, kLangFrench}, {kStop}, {kFind}},
        {"current language grayed", German(), {kLangEnglish, kLangFrench, kLangSpanish, kLangItalian}, {kLangGerman}, {}, {}},
    };
    return cases;
}

TEST(MenuState, RuleTable) {
    for (const StateCase& c : Cases()) {
        // The result is looked up by command id. A call to at() below throws for an id it lacks,
        // and gtest reports that as a failure of the whole test rather than of one case.
        const auto states = ComputeCommandStates(c.flags);
        for (int id : c.menuOn) {
            // Only the menu-on ids are guarded for presence, and an ASSERT leaves the whole test
            // function, so the cases after a missing id are not run.
            ASSERT_TRUE(states.count(id)) << c.name << " " << id;
            EXPECT_TRUE(states.at(id).menuEnabled) << c.name << ": menu " << id << " should be enabled";
        }
        for (int id : c.menuOff) EXPECT_FALSE(states.at(id).menuEnabled) << c.name << ": menu " << id << " should be gray";
        for (int id : c.toolOn) EXPECT_TRUE(states.at(id).toolEnabled) << c.name << ": button " << id << " should be enabled";
        for (int id : c.toolOff) EXPECT_FALSE(states.at(id).toolEnabled) << c.name << ": button " << id << " should be gray";
    }
}

// The checked marks follow logVisible and listMode whatever the enable rules say. The second
// computation reuses f with only logVisible cleared, which shows that the Message Log mark depends
// on that flag alone.
TEST(MenuState, ChecksFollowVisibilityAndListMode) {
    CommandFlags f;
    f.logVisible = true;
    f.listMode = ListMode::List;
    auto s = ComputeCommandStates(f);
    EXPECT_TRUE(s.at(kMessageLog).checked);
    EXPECT_TRUE(s.at(kViewList).checked);
    EXPECT_FALSE(s.at(kViewDetails).checked);
    f.logVisible = false;
    s = ComputeCommandStates(f);
    EXPECT_FALSE(s.at(kMessageLog).checked);
}

}  // namespace
}  // namespace tamsire
