#pragma once
// Which commands are available, from the application flags alone. One plain
// function so that the rules can be checked as a table.

#include <map>

namespace tamsire {

enum class ListMode { LargeIcons, SmallIcons, List, Details };

struct CommandFlags {
    bool busy = false;                // m_bBusy
    bool recovering = false;          // m_bRecovering
    bool treeAvailable = false;       // m_bScanPresent
    bool canGoUp = false;             // m_bCanGoUp: the tree's selection is not "Root"
    bool scanSaved = false;           // m_bScanSaved
    bool emptyFoldersHidden = false;  // m_bHideEmptyFolders
    bool logHasRows = false;          // m_bLogHasRows
    int logRowCount = 0;
    bool findNextAvailable = false;   // m_bFindNextAvailable
    bool somethingMarked = false;     // m_bSomethingMarked
    bool allMarked = false;           // m_bAllMarked
    bool maskApplied = false;
    bool fileFiltersPresent = false;
    int language = 0;                 // m_nLanguage
    bool logVisible = false;
    bool toolBarVisible = true;
    bool statusBarVisible = true;
    ListMode listMode = ListMode::Details;
};

struct CommandState {
    bool menuEnabled = true;  // in the menus, when a popup opens
    bool toolEnabled = true;  // on the tool bar
    bool checked = false;     // check or radio mark in the menus
};

// Menu states: the base rules, then the busy rules (busy or recovering),
// then the tree rules (tree available), each overriding the previous.
// Tool bar states: each button's own rule; while busy the tool bar shows
// its process state (only Stop and Help Topics available).
std::map<int, CommandState> ComputeCommandStates(const CommandFlags& flags);

}  // namespace tamsire
