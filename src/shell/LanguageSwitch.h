#pragma once
// Switching the interface language of the main window.

#include <QString>
#include <cstdint>

#include "Settings.h"

namespace tamsire {

class CMainFrame;
struct AppState;

// Sets the texts the window shows from the language in force: menu texts,
// tool bar tips and prompts, the log and list column titles, the status
// panes and the log bar's title. Texts already written (log rows, tree
// items) keep the language they were written in.
void RelabelFrame(CMainFrame& frame);

// The Language menu (index 0 English ... 4 Italian): loads the language and
// relabels the window at once, makes it the current language and stores it
// as "LANG" when the settings file exists. A module that cannot be loaded
// leaves English texts while the index still names the chosen language.
void SwitchLanguage(CMainFrame& frame, AppState& app, uint32_t index, const QString& settingsPath = SettingsFilePath());

}  // namespace tamsire
