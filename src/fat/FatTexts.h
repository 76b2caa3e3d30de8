#pragma once
// Fixed texts of the FAT scanner's log rows and progress captions. The
// process texts shared by every process come from the string table.

#include <cstdint>

namespace tamsire::fattext {

// String-table ids of the verification rows (copy 1 and copy 2).
inline constexpr uint32_t kIdsFat1Verified = 61322;
inline constexpr uint32_t kIdsFat2Verified = 61276;

inline constexpr char16_t kComparingFatCopies[] = u"Comparing FAT Copies";
inline constexpr char16_t kIdenticalCopies[] = u"Identical copies";
inline constexpr char16_t kMismatchInFatCopies[] = u"Mismatch in FAT copies";
inline constexpr char16_t kVerifyingFat[] = u"Verifying FAT";
inline constexpr char16_t kErrorFound[] = u"Error found";
inline constexpr char16_t kLoadingFat[] = u"Loading FAT";
inline constexpr char16_t kCreatingDirectoryTree[] = u"Creating directory tree";
inline constexpr char16_t kProcessAbortedShort[] = u"Process Aborted";
inline constexpr char16_t kProcessFailed[] = u"Process failed";
inline constexpr char16_t kChainCut[] = u"Cluster chain cut";

}  // namespace tamsire::fattext
