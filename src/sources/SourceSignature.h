#pragma once
// Which container a file is, told from its content, never from its name:
// images are renamed, and a .img may be anything.

#include <string>

namespace tamsire {

enum class ContainerKind { None, Ewf, EwfLogical, Vhd, Vhdx, Vmdk, Qcow };

ContainerKind DetectContainer(const std::string& path);
// "E01", "VHD"... as messages name the kind; "" for None.
std::string ContainerName(ContainerKind kind);
// The kind from the first 512 bytes of a file and its last 512 (a fixed VHD
// keeps its only footer at the end). Either may be shorter for small files.
ContainerKind DetectContainer(const std::string& head, const std::string& tail);

// True when a QCOW header says its data is encrypted (AES or LUKS).
bool QcowIsEncrypted(const std::string& path);

}  // namespace tamsire
