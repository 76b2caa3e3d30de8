#include "ScanFileCommands.h"

#include <unistd.h>

#include "ConsoleHost.h"
#include "scanfile/ScanInfo.h"

namespace tamsire {

bool SaveScanFileCommand(ProcessHost& host, const std::string& path) {
    // The file was named on the command line: an existing one is replaced
    // (safely: the old file stays until the new one is complete).
    return SaveScanInfo(host, path);
}

int OpenScanFileCommand(const std::string& path,
                        const std::function<void(ProcessHost&, AppState&)>& print) {
    AppState app;
    ConsoleHost host(app, ::isatty(STDERR_FILENO) != 0);
    ConsoleHost::InstallStopHandler();
    switch (OpenScanInfo(host, path)) {
        case OpenScanResult::CannotOpen: return 1;
        case OpenScanResult::Invalid: return 2;
        case OpenScanResult::Loaded: break;
    }
    print(host, app);
    return 0;
}

}  // namespace tamsire
