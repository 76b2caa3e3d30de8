#include "PreviewContent.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <algorithm>

namespace tamsire::views {

namespace {

// Text shown is cut here: a text widget with megabytes of it is slow to lay out.
constexpr size_t kMaxTextBytes = 1u << 20;
constexpr size_t kMaxHexBytes = 64u << 10;

// Controls other than tab, line feed, form feed and carriage return.
bool IsBinaryControl(char32_t c) { return (c < 0x20 && c != 9 && c != 10 && c != 12 && c != 13) || c == 0x7F; }

bool LooksLikeText(const QString& text) {
    if (text.isEmpty()) return false;
    qsizetype odd = 0;
    for (QChar c : text)
        if (IsBinaryControl(c.unicode()) || (c.unicode() >= 0x80 && c.unicode() < 0xA0) || c == QChar::ReplacementCharacter)
            ++odd;
    return odd * 100 <= text.size();  // at most 1 % of odd characters
}

// Zeros in most of the odd (or even) bytes: UTF-16 without a byte order mark.
int Utf16ByZeros(const std::vector<uint8_t>& b, size_t n) {
    if (n < 4) return 0;
    size_t evenZeros = 0, oddZeros = 0;
    for (size_t i = 0; i + 1 < n; i += 2) {
        evenZeros += b[i] == 0;
        oddZeros += b[i + 1] == 0;
    }
    const size_t pairs = n / 2;
    if (oddZeros * 10 >= pairs * 7 && evenZeros * 10 <= pairs) return 1;  // little-endian
    if (evenZeros * 10 >= pairs * 7 && oddZeros * 10 <= pairs) return 2;  // big-endian
    return 0;
}

bool TryDecode(const std::vector<uint8_t>& b, size_t start, size_t n, QStringConverter::Encoding encoding,
               QString& text) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    text = decoder.decode(QByteArrayView(reinterpret_cast<const char*>(b.data()) + start, qsizetype(n - start)));
    return !decoder.hasError() && LooksLikeText(text);
}

}  // namespace

QString HexDump(const std::vector<uint8_t>& bytes, size_t maxBytes) {
    const size_t n = std::min(bytes.size(), maxBytes);
    QString out;
    out.reserve(qsizetype(n / 16 + 1) * 78);
    static const char kDigits[] = "0123456789abcdef";
    for (size_t line = 0; line < n; line += 16) {
        out += QStringLiteral("%1  ").arg(qulonglong(line), 8, 16, QLatin1Char('0'));
        QString ascii;
        for (size_t i = line; i < line + 16; ++i) {
            if (i < n) {
                out += QLatin1Char(kDigits[bytes[i] >> 4]);
                out += QLatin1Char(kDigits[bytes[i] & 15]);
                out += QLatin1Char(' ');
                ascii += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? QChar(bytes[i]) : QChar(u'.');
            } else {
                out += QStringLiteral("   ");
            }
            if (i == line + 7) out += QLatin1Char(' ');
        }
        out += QLatin1Char(' ') + ascii + QLatin1Char('\n');
    }
    return out;
}

PreviewContent MakePreviewContent(const std::vector<uint8_t>& bytes) {
    PreviewContent c;
    if (bytes.empty()) {
        c.kind = PreviewKind::Text;
        return c;
    }
    {
        QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Only formats that say so from their own header: a text file is
        // never taken for a picture of some headerless format.
        reader.setDecideFormatFromContent(true);
        if (!reader.format().isEmpty() && reader.format() != "svg" && reader.format() != "svgz") {
            QImage image = reader.read();
            if (!image.isNull()) {
                c.kind = PreviewKind::Image;
                c.image = std::move(image);
                return c;
            }
        }
    }
    const size_t n = std::min(bytes.size(), kMaxTextBytes);
    // A UTF-8 sequence cut by the end of the bytes read (the preview reads
    // only the start of a file) is left out on a second try.
    size_t utf8End = n;
    for (size_t back = 0; back < 3 && utf8End > 0 && (bytes[utf8End - 1] & 0xC0) == 0x80; ++back) --utf8End;
    if (utf8End > 0 && (bytes[utf8End - 1] & 0xC0) == 0xC0) --utf8End;
    if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE &&
        TryDecode(bytes, 2, n & ~size_t(1), QStringConverter::Utf16LE, c.text)) {
        c.encoding = QStringLiteral("UTF-16LE");
    } else if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF &&
               TryDecode(bytes, 2, n & ~size_t(1), QStringConverter::Utf16BE, c.text)) {
        c.encoding = QStringLiteral("UTF-16BE");
    } else if (const int order = Utf16ByZeros(bytes, n);
               order != 0 && TryDecode(bytes, 0, n & ~size_t(1),
                                       order == 1 ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, c.text)) {
        c.encoding = order == 1 ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
    } else if (const size_t bom = n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
               TryDecode(bytes, bom, n, QStringConverter::Utf8, c.text) ||
               (utf8End > bom && TryDecode(bytes, bom, utf8End, QStringConverter::Utf8, c.text))) {
        c.encoding = QStringLiteral("UTF-8");
    } else if (TryDecode(bytes, 0, n, QStringConverter::Latin1, c.text)) {
        c.encoding = QStringLiteral("Latin-1");
    } else {
        c.kind = PreviewKind::Hex;
        c.text = HexDump(bytes, kMaxHexBytes);
        return c;
    }
    c.kind = PreviewKind::Text;
    return c;
}

}  // namespace tamsire::views
