#pragma once
// Texts of the scan-file processes that have no string-table id: log rows
// and the parts of messages that are not translated.

namespace tamsire::scanfile_text {

inline constexpr char16_t kSavingActivity[] = u"Saving scan information of drive to a file";
inline constexpr char16_t kOpeningActivity[] = u"Opening drive using saved scan information";
inline constexpr char16_t kUnableToOpen[] = u"Unable to open scan file, to resume recovery";
inline constexpr char16_t kNotValidScanFile[] = u"Not a valid scan file";
inline constexpr char16_t kNoScanInformation[] = u"does not contain scan information";
inline constexpr char16_t kErrorOpeningFile[] = u"Error opening file";
inline constexpr char16_t kProcessFailed[] = u"Process failed";
// A save that could not be completed: the rows and the message name the
// file and the system's reason.
inline constexpr char16_t kUnableToSave[] = u"Unable to save scan information to a file";
inline constexpr char16_t kErrorSavingFile[] = u"Error saving file";

}  // namespace tamsire::scanfile_text
