#pragma once
// Texts of the FAT scanner's log rows and progress captions, by string id:
// each reads in the language in force when the row is written.

#include <cstdint>

#include "scan/LocalizedText.h"
#include "scan/StringIds.h"

namespace tamsire::fattext {

// String-table ids of the verification rows (copy 1 and copy 2).
inline constexpr uint32_t kIdsFat1Verified = 61322;
inline constexpr uint32_t kIdsFat2Verified = 61276;

inline constexpr LocalizedText kComparingFatCopies{ids::kComparingFatCopies};
inline constexpr LocalizedText kIdenticalCopies{ids::kIdenticalCopies};
inline constexpr LocalizedText kMismatchInFatCopies{ids::kMismatchInFatCopies};
inline constexpr LocalizedText kVerifyingFat{ids::kVerifyingFat};
inline constexpr LocalizedText kErrorFound{ids::kErrorFound};
inline constexpr LocalizedText kLoadingFat{ids::kLoadingFat};
inline constexpr LocalizedText kCreatingDirectoryTree{ids::kCreatingDirectoryTree};
inline constexpr LocalizedText kProcessAbortedShort{ids::kProcessAbortedShort};
inline constexpr LocalizedText kProcessFailed{ids::kProcessFailed};
inline constexpr LocalizedText kChainCut{ids::kChainCut};

}  // namespace tamsire::fattext
