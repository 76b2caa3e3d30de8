#include "SafeName.h"

#include "scan/TextUtil.h"

namespace tamsire {

namespace {

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    size_t end = limit;
    while (end > 0 && IsUtf8Continuation(text[end])) --end;
    return std::string(text.substr(0, end));
}

// Where the extension starts (its '.'), or npos when the name has none worth
// keeping: a leading dot only is not an extension, nor a very long tail.
size_t ExtensionStart(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 16) return std::string_view::npos;
    return dot;
}

}  // namespace

std::string MakeSafeName(std::u16string_view name) {
    std::string out = ToUtf8(name);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
    }
    // "", "." and ".." name the folder itself or its parent.
    if (out.empty() || out == "." || out == "..") out.insert(out.begin(), '_');
    if (out.size() > kMaxSafeNameBytes) {
        const size_t ext = ExtensionStart(out);
        if (ext == std::string::npos) return CutUtf8(out, kMaxSafeNameBytes);
        const std::string tail = out.substr(ext);
        out = CutUtf8(std::string_view(out).substr(0, ext), kMaxSafeNameBytes - tail.size()) + tail;
    }
    return out;
}

std::string MakePortableName(std::string_view safeName) {
    std::string out(safeName);
    for (char& c : out) {
        switch (c) {
            case ':': case '*': case '?': case '"': case '<': case '>': case '|': c = '_'; break;
            default: break;
        }
    }
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.back() = '_';
    return out;
}

std::string NumberedName(std::string_view safeName, unsigned n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    const size_t ext = ExtensionStart(safeName);
    const std::string_view stem = ext == std::string_view::npos ? safeName : safeName.substr(0, ext);
    const std::string_view tail = ext == std::string_view::npos ? std::string_view() : safeName.substr(ext);
    return std::string(stem) + suffix + std::string(tail);
}

}  // namespace tamsire
