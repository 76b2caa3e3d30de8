#pragma once
// Texts of recovery's log rows and messages, by string id: each reads in the
// language in force when it is shown. The process texts shared by every
// process (started, completed, aborted) come from the string table too.

#include "scan/LocalizedText.h"
#include "scan/StringIds.h"
#include "scan/TextArgs.h"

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

// A text with places for numbers, names and reasons ("%1 of %2 bytes
// recovered"), filled in the language in force.
inline std::u16string Fill(uint32_t id, std::initializer_list<std::u16string_view> args) {
    return FillText(LoadString(id), args);
}

}  // namespace tamsire::recovertext
