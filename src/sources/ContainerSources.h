#pragma once
// Disk image containers, each read through its libyal library, opened
// read-only. Which one a file is comes from its content (SourceOpener.cpp);
// these only open a file already known to be of their kind.

#include <memory>
#include <string>

#include "scan/ByteSource.h"

namespace tamsire {

// E01/Ex01 (EnCase) and SMART images: the segment files beside `path` (E02,
// E03...) are found and opened with it.
std::unique_ptr<ByteSource> OpenEwfSource(const std::string& path, SourceError& error);
// VHD (fixed, dynamic, differencing) and VHDX. A differencing image's parent
// is looked for where it says, then beside it.
std::unique_ptr<ByteSource> OpenVhdiSource(const std::string& path, SourceError& error);
// VMDK: a descriptor with its extent files, or a monolithic sparse file.
std::unique_ptr<ByteSource> OpenVmdkSource(const std::string& path, SourceError& error);
// QCOW version 1 to 3; a backing file is looked for where it says, then
// beside the image.
std::unique_ptr<ByteSource> OpenQcowSource(const std::string& path, SourceError& error);

// Where a parent (backing) image named `name` inside the image `child` is:
// `name` itself when it exists (relative names count from the child's
// folder), else a file of its base name beside the child (images moved
// together to another machine, Windows paths). "" when neither exists.
std::string FindParentImage(const std::string& child, const std::string& name);

}  // namespace tamsire
