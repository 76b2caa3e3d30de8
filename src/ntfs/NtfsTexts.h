#pragma once
// Log texts of the NTFS scanner, by string id: each reads in the language in
// force when the row is written. "Lost Folder(s)" is an entry name, kept in
// scan files and paths, so it stays the same in every language.

#include <cstdint>

#include "scan/LocalizedText.h"
#include "scan/StringIds.h"

namespace tamsire::ntfs {

inline constexpr LocalizedText kTextCreatingTree{ids::kCreatingDirectoryTree};
inline constexpr LocalizedText kTextAddingDeleted{ids::kAddingDeleted};
inline constexpr LocalizedText kTextProcessAbortedShort{ids::kProcessAbortedShort};
inline constexpr char16_t kTextLostFolders[] = u"Lost Folder(s)";
inline constexpr LocalizedText kTextCheckingBootSector{ids::kCheckingNtfsBootSector};
inline constexpr LocalizedText kTextProcessFailed{ids::kProcessFailed};

// Why a volume is refused; "%1" in the first two is the size it has.
inline constexpr LocalizedText kTextSectorSize{ids::kUnsupportedSectorSize};
inline constexpr LocalizedText kTextRecordSize{ids::kUnsupportedRecordSize};
inline constexpr LocalizedText kTextWideClusters{ids::kUnsupportedWideMft};
inline constexpr LocalizedText kTextClusterSize{ids::kUnsupportedClusterSize};

// String-table id of "Folder", the name of a missing parent's placeholder.
inline constexpr uint32_t kIdsFolder = 61272;

}  // namespace tamsire::ntfs
