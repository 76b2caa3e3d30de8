#pragma once
// Names of scan files: the new name the "File already exists" dialog
// proposes, and the extension the save command appends.

#include <cstdint>
#include <functional>
#include <string>

namespace tamsire {

// The proposal for a new name when `existingPath` is taken: the folder of
// the existing path followed by "HardDrv<drive code + 128>_LogDrv<drive
// code>_Scan". While that name with ".DAT" exists, the decimal value of a
// counter starting at 1 is appended, and the digits accumulate (Scan1,
// Scan12, Scan123, ...). The result carries no ".DAT"; the dialog appends it
// to whatever the user accepts.
std::string DefaultScanName(const std::string& existingPath, uint8_t driveCode,
                            const std::function<bool(const std::string&)>& fileExists);
// The same, asking the file system whether a name exists.
std::string DefaultScanName(const std::string& existingPath, uint8_t driveCode);

// "%s.DAT": the save command appends the extension even when the name
// already ends in it.
std::string WithScanExtension(const std::string& path);

}  // namespace tamsire
