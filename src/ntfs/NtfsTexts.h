#pragma once
// Log texts of the NTFS scanner that have no id in the string table.

#include <cstdint>

namespace tamsire::ntfs {

inline constexpr char16_t kTextCreatingTree[] = u"Creating directory tree";
inline constexpr char16_t kTextAddingDeleted[] = u"Adding Deleted File(s) and Folder(s)";
inline constexpr char16_t kTextProcessAbortedShort[] = u"Process Aborted";
inline constexpr char16_t kTextLostFolders[] = u"Lost Folder(s)";
inline constexpr char16_t kTextCheckingBootSector[] = u"Checking NTFS boot sector";
inline constexpr char16_t kTextProcessFailed[] = u"Process failed";

// Why a volume is refused; a number follows the first two.
inline constexpr char kTextSectorSize[] = "Unsupported NTFS volume: only 512-byte sectors can be read, this volume has ";
inline constexpr char kTextRecordSize[] = "Unsupported NTFS volume: only 1024-byte MFT records can be read, this volume has ";
inline constexpr char kTextWideClusters[] = "Unsupported NTFS volume: its MFT lies beyond cluster number 4294967295";

// String-table id of "Folder", the name of a missing parent's placeholder.
inline constexpr uint32_t kIdsFolder = 61272;

}  // namespace tamsire::ntfs
