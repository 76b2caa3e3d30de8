#pragma once
// Fixed texts of recovery's log rows and messages. The process texts shared
// by every process (started, completed, aborted) come from the string table.

namespace tamsire::recovertext {

inline constexpr char16_t kRecoveringFiles[] = u"Recovering files";
inline constexpr char16_t kDestination[] = u"Destination folder";
inline constexpr char16_t kProcessFailed[] = u"Process failed";
inline constexpr char16_t kNotRecovered[] = u"Not recovered";
inline constexpr char16_t kRecoveredPartly[] = u"Recovered partly";
inline constexpr char16_t kMayBeOverwritten[] = u"May be overwritten";
inline constexpr char16_t kRecoveredWithWarning[] = u"Recovered, see text";
inline constexpr char16_t kNamedStream[] = u"Named stream";
inline constexpr char16_t kNothingToRecover[] = u"Nothing to recover: no file or folder is selected.";
inline constexpr char16_t kNoScan[] = u"Nothing to recover: there is no scan.";

}  // namespace tamsire::recovertext
