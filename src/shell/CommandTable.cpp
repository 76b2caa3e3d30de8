/*
 * Holds the built-in menu text and prompt for each command id, plus the menu bar and tool bar
 * layouts that refer to those ids. FindCommandText looks up kCommands through a map built on the
 * first call. CommandStatusTip and CommandToolTip both get the prompt from Prompt, which prefers a
 * non-empty prompt from the loaded language and falls back to the table. They then split that
 * prompt at its first newline. The layout functions return function-local statics built once and
 * shared by every caller.
 */
#include "CommandTable.h"

#include <unordered_map>

#include "CommandIds.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {

using namespace cmd;

// In each entry, the menu text marks mnemonics with '&', writes a literal ampersand as "&&", and
// puts a tab before the accelerator. The prompt is the status text, a newline, then the tool tip.
const CommandText kCommands[] = {
    {kSelectDrive, u"&Select Logical Drive\tCtrl+O", u"Select Logical Drive\nSelect Logical Drive"},
    {kOpenScanInfo, u"Open &Using Scan Information",
     u"Use scan file to see the contents of the logical drive\nUse scan file to see the content of the logical drive"},
    {kOpenDiskImage, u"Open Disk &Image...\tCtrl+I", u"Scan an image file of a disk or a volume\nOpen Disk Image"},
    {kExit, u"E&xit Brevano Tamsire", u"Quit the application\nExit"},
    {kRecoverAll, u"&Recover All Files && Folders", u"Recover all\n Recover all"},
    {kRecoverSelected, u"Recover &Selected Files && Folders\tCtrl+S", u"Recover selected files\n Recover selected files"},
    {kAddFileFilter, u"&Add File Filter", u"File Filter\nFile Filter"},
    {kRemoveFileFilter, u"Remove &File Filter", u"Remove file filter\nRemove file filter"},
    {kHideEmptyFolders, u"&Hide Empty Folders", u"Hide Empty Folders\nHide Empty Folders"},
    {kStop, u"Stop &Current Process", u"Stop current process \n Stop current process"},
    {kFind, u"&Find\tCtrl+F", u"Find \n Find"},
    {kFindNext, u"Find &Next Item\t F3", u"Find next\n Find next"},
    {kFileMask, u"File &Mask", u"Mask unwanted files && folders \n Mask unwanted files && folders"},
    {kUnmask, u"Unmas&k", u"Unmask\nUnmask"},
    {kSelectAll, u"Select &All", u"Select all\nSelect all"},
    {kUnselectAll, u"&Unselect All", u"Unmark all\n Unmark all"},
    {kSaveScanInfo, u"Save Scan &Information", u"Save the displayed tree in a file\nSave the displayed tree in a file"},
    {kClearLog, u"&Clear Log", u"Clear all contents of message log\nClear all contents of message log"},
    {kSaveLog, u"Save &Log", u"Save message log to a file\nSave message log to a file"},
    {kAdvanceSettings, u"A&dvance Settings", u"Configure Brevano Tamsire\nConfigure Brevano Tamsire"},
    {kToggleToolBar, u"&Toolbar", u"Show or hide the toolbar\nToggle ToolBar"},
    {kToggleStatusBar, u"&Status Bar", u"Show or hide the status bar\nToggle StatusBar"},
    {kMessageLog, u"&Message Log", u"Show or hide the message log\nShow or hide the message log"},
    {kGoUp, u"&Go Up", u"Go Up\nUp"},
    {kViewLargeIcons, u"&Large Icons", u"Display items by using large icons.\nLarge Icons"},
    {kViewSmallIcons, u"Small Ic&ons", u"Display items by using small icons.\nSmall Icons"},
    {kViewList, u"L&ist", u"Displays items in a list.\nList"},
    {kViewDetails, u"&Details", u"Displays detailed information about each item in the window.\nDetails"},
    {kArrangeByName, u"By &Name", u"Arrange right view on name\nArrange right view on name"},
    {kArrangeByType, u"By &Type", u"Arrange right view on item attribute\nArrange right view on item attribute"},
    {kArrangeBySize, u"By &Size", u"Arrange right view on size\nArrange right view on size"},
    {kArrangeByFileId, u"By &FileId", u"Arrange right view on fileId\nArrange right view on fileId"},
    {kArrangeByAccessed, u"By &Accessed Date", u"Arrange right view on access date\nArrange right view on access date"},
    {kArrangeByModified, u"By &Modified Date", u"Arrange right view on modified date\nArrange right view on modified date"},
    {kArrangeByCreated, u"By &Created Date", u"Arrange right view on created date\nArrange right view on created date"},
    {kLangEnglish, u"&English", u"Change the current language to english\nChange the current language to english"},
    {kLangFrench, u"&Fran\u00e7ais", u"Change the current language to Fran\u00e7ais\nChange the current language to Fran\u00e7ais"},
    {kLangGerman, u"&Deutsch", u"Change the current language to Deutsch\nChange the current language to Deutsch"},
    {kLangSpanish, u"E&spa\u00f1ol", u"Change the current language to Espa\u00f1ol\nChange the current language to Espa\u00f1ol"},
    {kLangItalian, u"&Italiano", u"Change the current language to Italiano\nChange the current language to Italiano"},
    {kHelpTopics, u"&Help Topics", u"List Help topics\nHelp Topics"},
    {kAbout, u"&About Brevano Tamsire", u"Display program information, version number and copyright\nAbout"},
    {kSupport, u"&View Our Support Section", u"Open the help page\nView our support section"},
};

// Prompts are plain texts (status bar, tool tips), yet some were written
// with a menu's "&&" for "&": shown as they are, they read "files && folders".
std::u16string PlainAmpersands(std::u16string text) {
    // Each "&&" loses its first '&', and the search resumes just past the '&' that was kept. For
    // example, "x&&&&y" becomes "x&&&y" and then "x&&y", so each pair turns into one '&'.
    for (size_t at = text.find(u"&&"); at != std::u16string::npos; at = text.find(u"&&", at + 1)) text.erase(at, 1);
    return text;
}

std::u16string Prompt(int id) {
    // A language module carries the prompts under the command ids.
    const std::u16string& loaded = LoadString(uint32_t(id));
    if (!loaded.empty()) return PlainAmpersands(loaded);
    const CommandText* text = FindCommandText(id);
    // An id missing from both the module and the table gives an empty prompt, and so empty status
    // and tool tips.
    return text ? PlainAmpersands(std::u16string(text->prompt)) : std::u16string();
}

}  // namespace

const CommandText* FindCommandText(int id) {
    // The map is built once, on the first call, as a function-local static. It holds pointers into
    // kCommands, whose storage lasts for the whole program. If an id appears twice, emplace keeps
    // the first entry.
    static const std::unordered_map<int, const CommandText*> index = [] {
        std::unordered_map<int, const CommandText*> map;
        for (const CommandText& c : kCommands) map.emplace(c.id, &c);
        return map;
    }();
    const auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

std::u16string CommandStatusTip(int id) {
    const std::u16string prompt = Prompt(id);
    // substr up to npos returns the whole prompt, so a prompt without a newline serves as its own
    // status text. For example, "Go Up\nUp" gives "Go Up".
    return prompt.substr(0, prompt.find(u'\n'));
}

std::u16string CommandToolTip(int id) {
    const std::u16string prompt = Prompt(id);
    const size_t cut = prompt.find(u'\n');
    // "Go Up\nUp" gives "Up". Text after the break is not trimmed, so a prompt like "Recover all\n
    // Recover all" keeps its leading space.
    return cut == std::u16string::npos ? prompt : prompt.substr(cut + 1);
}

const std::vector<MenuNode>& MainMenuLayout() {
    // Each top-level entry is a popup whose negative id carries its menu text id. The {0} entries
    // are separators, and Arrange is a popup nested inside View.
    static const std::vector<MenuNode> menu = {
        {-ids::kMenuDrive, u"&Drive", {{kSelectDrive}, {kOpenDiskImage}, {0}, {kOpenScanInfo}, {0}, {kExit}}},
        {-ids::kMenuFile, u"&File", {{kRecoverAll}, {kRecoverSelected}, {0}, {kAddFileFilter}, {kRemoveFileFilter}}},
        {-ids::kMenuTools,
         u"&Tools",
         {{kHideEmptyFolders}, {0}, {kStop}, {0}, {kFind}, {kFindNext}, {0}, {kFileMask}, {kUnmask}, {0},
          {kSelectAll}, {kUnselectAll}, {0}, {kSaveScanInfo}, {0}, {kClearLog}, {kSaveLog}, {0},
          {kAdvanceSettings}}},
        {-ids::kMenuView,
         u"&View",
         {{kToggleToolBar},
          {kToggleStatusBar},
          {kMessageLog},
          {0},
          {kGoUp},
          {0},
          {kViewLargeIcons},
          {kViewSmallIcons},
          {kViewList},
          {kViewDetails},
          {0},
          {-ids::kMenuArrange,
           u"&Arrange",
           {{kArrangeByName}, {kArrangeByType}, {0}, {kArrangeBySize}, {kArrangeByFileId}, {0},
            {kArrangeByAccessed}, {kArrangeByModified}, {kArrangeByCreated}}}}},
        {-ids::kMenuLanguage,
         u"&Language",
         {{kLangEnglish}, {0}, {kLangFrench}, {0}, {kLangGerman}, {0}, {kLangSpanish}, {0}, {kLangItalian}}},
        {-ids::kMenuHelp, u"&Help", {{kHelpTopics}, {0}, {kAbout}, {0}, {kSupport}}},
    };
    return menu;
}

const std::vector<int>& ToolBarLayout() {
    // The buttons are listed left to right, and each 0 places a separator between groups.
    static const std::vector<int> bar = {kSelectDrive, 0,         kAddFileFilter, 0,     kFind,  kFindNext,
                                         0,            kRecoverAll, kRecoverSelected, 0, kFileMask, 0,
                                         kGoUp,        kStop,     0,              kHelpTopics};
    return bar;
}

}  // namespace tamsire
