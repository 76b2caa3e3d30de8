#pragma once
// Texts of the scan-file processes' log rows and messages, by string id:
// each reads in the language in force when it is shown.

#include "scan/LocalizedText.h"
#include "scan/StringIds.h"

namespace tamsire::scanfile_text {

inline constexpr LocalizedText kSavingActivity{ids::kSavingScanInfo};
inline constexpr LocalizedText kOpeningActivity{ids::kOpeningScanInfo};
inline constexpr LocalizedText kUnableToOpen{ids::kUnableToOpenScanFile};
inline constexpr LocalizedText kNotValidScanFile{ids::kNotValidScanFile};
inline constexpr LocalizedText kNoScanInformation{ids::kNoScanInformation};
inline constexpr LocalizedText kErrorOpeningFile{ids::kErrorOpeningFile};
inline constexpr LocalizedText kProcessFailed{ids::kProcessFailed};
// A save that could not be completed: the rows and the message name the
// file and the system's reason.
inline constexpr LocalizedText kUnableToSave{ids::kUnableToSaveScanInfo};
inline constexpr LocalizedText kErrorSavingFile{ids::kErrorSavingFile};

}  // namespace tamsire::scanfile_text
