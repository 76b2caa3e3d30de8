#pragma once
// What the preview makes of a file's first bytes: a picture when Qt can
// decode one, text when the bytes read as UTF-16 (a byte order mark, or
// zeros in every other byte), UTF-8 or Latin-1, else a hex dump.

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace tamsire::views {

enum class PreviewKind { Image, Text, Hex };

struct PreviewContent {
    PreviewKind kind = PreviewKind::Hex;
    QImage image;      // Image
    QString text;      // Text: the decoded text; Hex: the dump
    QString encoding;  // Text: "UTF-8", "UTF-16LE", "UTF-16BE" or "Latin-1"
};

// Decides and decodes. Safe off the GUI thread (QImage, no QPixmap).
PreviewContent MakePreviewContent(const std::vector<uint8_t>& bytes);

// Lines of 16 bytes: offset, hex bytes, and the printable ASCII beside them.
// At most `maxBytes` bytes are dumped.
QString HexDump(const std::vector<uint8_t>& bytes, size_t maxBytes);

}  // namespace tamsire::views
