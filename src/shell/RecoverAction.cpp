#include "RecoverAction.h"

#include <QDir>
#include <QFileDialog>

#include "DialogText.h"
#include "recover/Recovery.h"

namespace tamsire {

void RunRecoverAction(ProcessHost& host, QWidget* parent, const FileFilter& filter, bool selectedOnly) {
    // The folder chosen last time is offered again: a user recovering in
    // several goes keeps one destination.
    static QString lastFolder = QDir::homePath();
    const QString folder = QFileDialog::getExistingDirectory(
        parent, UiText(ids::kChooseDestination), lastFolder);
    if (folder.isEmpty()) return;
    lastFolder = folder;

    RecoverRequest request;
    request.scope = selectedOnly ? RecoverScope::Selected : RecoverScope::All;
    request.destination = folder.toStdString();
    request.filter = &filter;
    // A refusal, or nothing to recover, is told through the host's message box.
    RecoverEntries(host, request);
}

}  // namespace tamsire
