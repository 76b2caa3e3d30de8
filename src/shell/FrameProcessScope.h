#pragma once
// Marks the time a command runs a process: the tool bar keeps its busy
// state meanwhile, and other process commands are refused.

#include "MainFrame.h"
#include "views/PreviewDock.h"

namespace tamsire {

struct CMainFrame::ProcessScope {
    CMainFrame& frame;
    explicit ProcessScope(CMainFrame& f) : frame(f) {
        ++frame.processDepth_;
        // A process reads the source itself and may replace the scanner.
        if (frame.preview_) frame.preview_->StopReading();
    }
    ~ProcessScope() {
        --frame.processDepth_;
        frame.SyncPanes();
        frame.RefreshCommandStates();
    }
    ProcessScope(const ProcessScope&) = delete;
    ProcessScope& operator=(const ProcessScope&) = delete;
};

}  // namespace tamsire
