#pragma once
// `tamsire scan IMAGE --partition N`: picks one partition of a whole-disk
// image (an MBR or GPT table, numbered as fdisk does) as the scanned volume.

#include <cstdint>
#include <memory>
#include <string>

#include "scan/VolumeTable.h"

namespace tamsire {

// Fills `volume` and `totalBytes` for `source`: the whole source when
// `partition` is 0, else the partition with that number. False, with a
// message in `error`, when there is no such partition, or when `partition`
// is 0 and the source is a whole-disk image (the message then lists its
// partitions), or when the source cannot be opened (a damaged, encrypted
// or incomplete container: the message says which). `opened`, when given,
// receives the opened source, so that it is not opened a second time.
bool ResolveScanSource(const std::string& source, int partition, VolumeSource& volume, uint64_t& totalBytes,
                       std::string& error, std::shared_ptr<ByteSource>* opened = nullptr);

}  // namespace tamsire
