#pragma once
// One 32-byte directory entry as it sits on disk.

#include <cstdint>
#include <span>

#include "FatBytes.h"

namespace tamsire {

inline constexpr uint32_t kDirEntrySize = 32;
inline constexpr uint8_t kAttrLongName = 0x0F;
inline constexpr uint8_t kAttrVolumeLabel = 0x08;
inline constexpr uint8_t kDeletedMark = 0xE5;
// A first name byte of 0x05 stands for a real 0xE5 (a lead byte in Japanese
// code pages), which would otherwise read as the deleted mark.
inline constexpr uint8_t kE5Substitute = 0x05;
// Byte 12: Windows NT's case bits for names kept as short names only.
inline constexpr uint8_t kCaseLowerBase = 0x08;
inline constexpr uint8_t kCaseLowerExtension = 0x10;
// Chars of one long-name entry, and room for the longest name we rebuild.
inline constexpr size_t kLongNameChars = 13;
inline constexpr size_t kNameBufferChars = 260;

class FatDirEntry {
public:
    // `bytes` must hold at least 32 bytes.
    explicit FatDirEntry(std::span<const uint8_t> bytes) : b_(bytes.first(kDirEntrySize)) {}

    uint8_t FirstByte() const { return b_[0]; }
    std::span<const uint8_t> NameBytes() const { return b_.first(11); }
    uint8_t Attributes() const { return b_[11]; }
    bool IsLongName() const { return b_[11] == kAttrLongName; }
    bool IsFolder() const { return (b_[11] & 0x10) != 0; }
    bool BaseLowerCase() const { return (b_[12] & kCaseLowerBase) != 0; }
    bool ExtensionLowerCase() const { return (b_[12] & kCaseLowerExtension) != 0; }
    uint16_t CreatedTime() const { return Le16(b_, 14); }
    uint16_t CreatedDate() const { return Le16(b_, 16); }
    uint16_t AccessedDate() const { return Le16(b_, 18); }
    uint16_t ClusterHigh() const { return Le16(b_, 20); }
    uint16_t ModifiedTime() const { return Le16(b_, 22); }
    uint16_t ModifiedDate() const { return Le16(b_, 24); }
    uint16_t ClusterLow() const { return Le16(b_, 26); }
    uint32_t FirstCluster() const { return uint32_t(ClusterHigh()) << 16 | ClusterLow(); }
    uint32_t Size() const { return Le32(b_, 28); }

    // The 13 UTF-16 characters of a long-name entry, in name order.
    template <typename Out>
    void AppendLongNameChars(Out& out) const {
        static constexpr uint8_t kOffsets[kLongNameChars] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        for (uint8_t at : kOffsets) out.push_back(char16_t(Le16(b_, at)));
    }

private:
    std::span<const uint8_t> b_;
};

}  // namespace tamsire
