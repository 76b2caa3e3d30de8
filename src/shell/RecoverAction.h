#pragma once
// Recover All Files && Folders and Recover Selected Files && Folders in the
// window: asks for the destination folder (and, for a scan reopened from a
// file, where its volume is), then runs the recovery as a process of the
// frame.

#include <QString>
#include <functional>

#include "browse/FileFilter.h"
#include "recover/Recovery.h"
#include "scan/ProcessHost.h"

class QWidget;

namespace tamsire {

// The questions recovery asks in the window; each has a dialog by default,
// and tests put answers in their place.
struct RecoverPrompts {
    // The destination folder; empty to cancel.
    std::function<QString(QWidget* parent, const QString& startFolder)> chooseDestination;
    // Where the scanned volume is now (`why` says what was remembered);
    // empty to cancel.
    std::function<QString(QWidget* parent, const QString& why)> locateSource;
    // Go ahead with a destination whose disk cannot be found out? The safe
    // answer (no) is the default.
    std::function<bool(QWidget* parent, const QString& question)> confirmUnproven;
    // The summary at the end of a recovery that ran.
    std::function<void(QWidget* parent, const RecoverResult& result, const QString& destination)> showSummary;
};
RecoverPrompts& CurrentRecoverPrompts();

// `selectedOnly`: the marked entries; otherwise every entry of the current
// (possibly masked) list. The file filter applies when it is not empty.
void RunRecoverAction(ProcessHost& host, QWidget* parent, const FileFilter& filter, bool selectedOnly);

}  // namespace tamsire
