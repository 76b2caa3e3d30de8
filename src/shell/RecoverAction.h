#pragma once
// Recover All Files && Folders and Recover Selected Files && Folders in the
// window: asks for the destination folder, then runs the recovery as a
// process of the frame.

#include "browse/FileFilter.h"
#include "scan/ProcessHost.h"

class QWidget;

namespace tamsire {

// `selectedOnly`: the marked entries; otherwise every entry of the current
// (possibly masked) list. The file filter applies when it is not empty.
void RunRecoverAction(ProcessHost& host, QWidget* parent, const FileFilter& filter, bool selectedOnly);

}  // namespace tamsire
