#pragma once
// Opening what the user names as a source: a block device, a plain image
// file, or a disk image container (E01, VHD, VHDX, VMDK, QCOW2), told apart
// by content. Linking tamsire_sources installs this opener for the core, so
// every volume named by path is read through it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "scan/ByteSource.h"

namespace tamsire {

// A container when the content says so, else the file or device itself.
std::unique_ptr<ByteSource> OpenAnySource(const std::string& path, SourceError& error);

// Makes OpenAnySource the core's opener. Done at start-up already; hosts may
// call it again, it is harmless.
void InstallSourceOpener();

// The message for a source that did not open, in the current language:
// which container, and whether it is damaged, encrypted or misses a parent
// image or data file.
std::u16string SourceErrorText(const std::string& path, const SourceError& error);

// For a descriptor another process opened for us (UDisks2 hands one over
// for a device the user may not open directly): registers a volume table row
// that reads through it and returns its drive code. `name` (the device path)
// is what messages and scan files show. The descriptor is duplicated; the
// caller closes its own. `byteOffset`/`byteLength` pick a partition inside
// it (0, 0: all of it). nullopt with `error` filled when it is not readable,
// or the table is full (error.problem is then None).
std::optional<uint8_t> RegisterDescriptorSource(int fd, const std::string& name, SourceError& error,
                                                uint64_t byteOffset = 0, uint64_t byteLength = 0);

}  // namespace tamsire
