#pragma once
// Scans one NTFS volume through its master file table.

#include "scan/ProcessHost.h"
#include "scan/VolumeScanner.h"

namespace tamsire {

class CNtfsScanner : public VolumeScanner {
public:
    FileSystemKind Kind() const override { return FileSystemKind::Ntfs; }

    bool CheckBootSector(ProcessHost& host);
    bool LoadMftRuns(ProcessHost& host);
    void RunNtfsScan(ProcessHost& host);
};

}  // namespace tamsire
