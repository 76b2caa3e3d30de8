#pragma once
// Texts of the exFAT scanner's log rows, by string id.

#include "scan/LocalizedText.h"
#include "scan/StringIds.h"

namespace tamsire::exfattext {

inline constexpr LocalizedText kLoadingFat{ids::kLoadingFat};
inline constexpr LocalizedText kCreatingDirectoryTree{ids::kCreatingDirectoryTree};
inline constexpr LocalizedText kProcessAbortedShort{ids::kProcessAbortedShort};
inline constexpr LocalizedText kProcessFailed{ids::kProcessFailed};

}  // namespace tamsire::exfattext
