#pragma once
// Command ids of the main window's menus, tool bar and accelerators. The
// numbers are kept from the original resources: prompts and language
// modules are keyed by them.

namespace tamsire::cmd {

enum CommandId : int {
    kSelectDrive = 32772,
    kOpenScanInfo = 32773,
    kOpenDiskImage = 32774,  // new: disk images are the everyday source here
    kRecoverAll = 32775,
    kRecoverSelected = 32776,
    kAddFileFilter = 32778,
    kRemoveFileFilter = 32779,
    kStop = 32781,
    kFind = 32782,
    kFindNext = 32783,
    kFileMask = 32784,
    kUnmask = 32785,
    kSelectAll = 32786,
    kUnselectAll = 32787,
    kSaveScanInfo = 32788,
    kClearLog = 32789,
    kSaveLog = 32790,
    kAdvanceSettings = 32791,
    kMessageLog = 32795,
    kGoUp = 32796,
    kArrangeByName = 32801,
    kArrangeByType = 32802,
    kArrangeBySize = 32803,
    kArrangeByFileId = 32804,
    kArrangeByAccessed = 32805,
    kArrangeByModified = 32806,
    kArrangeByCreated = 32807,
    kLangEnglish = 32808,
    kLangFrench = 32809,
    kLangGerman = 32810,
    kLangSpanish = 32811,
    kLangItalian = 32812,
    kHideEmptyFolders = 32818,
    kSupport = 32819,
    kAbout = 57664,
    kExit = 57665,
    kHelpTopics = 57667,
    kToggleToolBar = 59392,
    kToggleStatusBar = 59393,
    kViewSmallIcons = 59408,
    kViewLargeIcons = 59409,
    kViewList = 59410,
    kViewDetails = 59411,
};

}  // namespace tamsire::cmd
