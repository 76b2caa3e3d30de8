#pragma once
// The application state shared by a running process and the user interface:
// flags, the current scanner and the read settings. One instance per run.

#include <cstdint>
#include <memory>

#include "ScanOrigin.h"
#include "VolumeScanner.h"

namespace tamsire {

struct AppState {
    // The current scanner (FAT, NTFS or exFAT), or none. Its kind decides the root
    // id (0 or 5).
    std::unique_ptr<VolumeScanner> scanner;
    // Where the current scan's volume is and what it is.
    ScanOrigin origin;

    uint8_t m_bHideEmptyFolders = 0;
    uint8_t m_bCanGoUp = 0;
    uint8_t m_bScanSaved = 0;
    uint8_t m_bProcessDone = 0;
    uint8_t m_bAbort = 0;
    uint8_t m_bScanPresent = 0;
    uint8_t m_bBusy = 0;
    uint8_t m_bRecovering = 0;
    uint8_t m_bLogHasRows = 0;
    uint32_t m_nReadRetries = 0;
    uint32_t m_nReadMode = 0;
    uint8_t m_nSelectedDrive = 0;
    uint8_t m_bFindNextAvailable = 0;
    uint32_t m_bSomethingMarked = 0;
    uint32_t m_bAllMarked = 0;
    uint32_t m_nLanguage = 0;
    uint32_t m_bFocusInTree = 0;
    uint32_t m_bListFocusedOnce = 0;

    // Sort state of the file list.
    uint8_t sortedByCommand = 0;
    uint8_t sortColumn = 0;
    uint8_t sortAscending = 0;
    uint8_t sortAscendingCopy = 0;

    bool NtfsActive() const { return scanner && scanner->Kind() == FileSystemKind::Ntfs; }
    bool FatActive() const { return scanner && scanner->Kind() == FileSystemKind::Fat; }
    bool ExFatActive() const { return scanner && scanner->Kind() == FileSystemKind::ExFat; }
    // NTFS and exFAT records keep file times (UTC); FAT records DOS dates.
    bool FileTimesActive() const { return NtfsActive() || ExFatActive(); }
    // True when the current scanner has found at least one entry.
    bool ScannerHasEntries() const { return scanner && scanner->totals.entryCount > 0; }
};

}  // namespace tamsire
