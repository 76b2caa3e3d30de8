#pragma once
// Texts of recovery's log rows and messages, by string id: each reads in the
// language in force when it is shown. The process texts shared by every
// process (started, completed, aborted) come from the string table too.

#include "scan/LocalizedText.h"
#include "scan/StringIds.h"

namespace tamsire::recovertext {

inline constexpr LocalizedText kRecoveringFiles{ids::kRecoveringFiles};
inline constexpr LocalizedText kDestination{ids::kDestinationFolder};
inline constexpr LocalizedText kProcessFailed{ids::kProcessFailed};
inline constexpr LocalizedText kNotRecovered{ids::kNotRecovered};
inline constexpr LocalizedText kRecoveredPartly{ids::kRecoveredPartly};
inline constexpr LocalizedText kMayBeOverwritten{ids::kMayBeOverwritten};
inline constexpr LocalizedText kRecoveredWithWarning{ids::kRecoveredWithWarning};
inline constexpr LocalizedText kNamedStream{ids::kNamedStream};
inline constexpr LocalizedText kNothingToRecover{ids::kNothingSelected};
inline constexpr LocalizedText kNoScan{ids::kNoScanToRecover};
inline constexpr LocalizedText kDriveUnavailable{ids::kDriveUnavailable};

}  // namespace tamsire::recovertext
