#pragma once
// Menu texts, prompts and the menu layout of the main window.

#include <string>
#include <vector>

namespace tamsire {

struct CommandText {
    int id;
    const char16_t* menuText;  // with & mnemonic and \t accelerator
    const char16_t* prompt;    // status-bar prompt, "\n", tool tip
};

// The text of a command, or nullptr for an unknown id.
const CommandText* FindCommandText(int id);

// The prompt of `id` as the status bar shows it (before the line break) and
// the tool tip (after it). A language module may replace the prompt by id.
std::u16string CommandStatusTip(int id);
std::u16string CommandToolTip(int id);

// The menu bar: popups with their items; id 0 is a separator, a negative id
// opens a nested popup named by `title` that holds `items` (minus the id is
// the popup's menu text id, StringIds.h).
struct MenuNode {
    MenuNode(int commandId) : id(commandId) {}  // NOLINT: a bare id reads best in the layout table
    MenuNode(int commandId, std::u16string popupTitle, std::vector<MenuNode> popupItems)
        : id(commandId), title(std::move(popupTitle)), items(std::move(popupItems)) {}

    int id = 0;
    std::u16string title;
    std::vector<MenuNode> items;
};
const std::vector<MenuNode>& MainMenuLayout();

// Tool bar buttons in order; 0 is a separator.
const std::vector<int>& ToolBarLayout();

}  // namespace tamsire
