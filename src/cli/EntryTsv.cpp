#include "EntryTsv.h"

#include <charconv>

#include "scan/TextUtil.h"

namespace tamsire {

const char* ConditionKeyword(FileCondition condition) {
    switch (condition) {
        case FileCondition::Good: return "good";
        case FileCondition::Partial: return "partial";
        case FileCondition::Overwritten: return "overwritten";
        case FileCondition::Unknown: return "unknown";
        case FileCondition::None: break;
    }
    return "";
}

std::string EscapeTsv(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (byte < 0x20 || byte == 0x7F || c == '/') {
                    out += "\\x";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 15];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

EntryPathWalker::EntryPathWalker(const EntryList& entries) : entries_(entries) {
    const size_t n = entries.Size();
    parent_.assign(n, kNone);
    depth_.assign(n, 0);
    // Each record's place in the path tree, worked out once: walk up to a
    // record already placed, then place the records met on the way.
    std::vector<uint8_t> state(n, 0);  // 0 unknown, 1 on the walk under way, 2 placed
    std::vector<size_t> chain;
    for (size_t start = 0; start < n; ++start) {
        chain.clear();
        size_t at = start;
        while (at != kNone && state[at] == 0) {
            state[at] = 1;
            chain.push_back(at);
            at = (at == 0) ? kNone : entries.FindFolderById(entries[at].parentId);
        }
        // `at` is kNone (top reached), a placed record, or one on this walk
        // (a ring, cut here: the last record met starts its own path).
        size_t above = (at != kNone && state[at] == 2) ? at : kNone;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            parent_[*it] = above;
            depth_[*it] = above == kNone ? 0 : depth_[above] + 1;
            state[*it] = 2;
            above = *it;
        }
    }
}

void EntryPathWalker::Push(size_t record) {
    if (record != 0) {  // the root adds nothing to the paths below it
        if (!current_.empty()) current_ += '/';
        current_ += EscapeTsv(ToUtf8(entries_[record].name));
    }
    stack_.push_back(record);
    lengths_.push_back(current_.size());
}

void EntryPathWalker::MoveTo(size_t record) {
    // Climb to the nearest record already on the stack, then come down again.
    climb_.clear();
    size_t at = record;
    while (at != kNone && !(depth_[at] < stack_.size() && stack_[depth_[at]] == at)) {
        climb_.push_back(at);
        at = parent_[at];
    }
    const size_t keep = at == kNone ? 0 : size_t(depth_[at]) + 1;
    stack_.resize(keep);
    lengths_.resize(keep);
    current_.resize(keep == 0 ? 0 : lengths_.back());
    for (auto it = climb_.rbegin(); it != climb_.rend(); ++it) Push(*it);
}

const std::string& EntryPathWalker::PathOf(size_t index) {
    MoveTo(index);
    return current_;
}

std::vector<std::string> EntryPaths(const EntryList& entries) {
    EntryPathWalker walker(entries);
    std::vector<std::string> paths(entries.Size());
    for (size_t i = 0; i < paths.size(); ++i) paths[i] = walker.PathOf(i);
    return paths;
}

void WriteTsv(std::FILE* out, const EntryList& entries, DateStyle style, const std::vector<size_t>& which) {
    // Lines are put together in one buffer and written out in large pieces:
    // formatted output of each field costs a million-entry list more than
    // the scan's own second pass.
    constexpr size_t kPieceBytes = 1 << 16;
    std::string lines = "id\tparent_id\ttype\tdeleted\tsize\tfile_id\tmodified\tcreated\taccessed\tpath\tcondition\n";
    lines.reserve(2 * kPieceBytes);
    auto number = [&lines](uint64_t value) {
        char digits[20];
        lines.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        lines += '\t';
    };
    auto text = [&lines](const std::string& value) {
        lines += value;
        lines += '\t';
    };
    EntryPathWalker walker(entries);
    for (size_t i : which) {
        const EntryRecord& r = entries[i];
        number(r.id);
        number(r.parentId);
        lines += r.IsFolder() ? "folder\t" : "file\t";
        number(r.deleted);
        number(r.IsFolder() ? 0 : r.size);
        number(DisplayedFileId(r, style));
        text(FormatDate(r, DateColumn::Modified, style));
        text(FormatDate(r, DateColumn::Created, style));
        text(FormatDate(r, DateColumn::Accessed, style));
        text(walker.PathOf(i));
        lines += ConditionKeyword(r.condition);
        lines += '\n';
        if (lines.size() >= kPieceBytes) {
            std::fwrite(lines.data(), 1, lines.size(), out);
            lines.clear();
        }
    }
    std::fwrite(lines.data(), 1, lines.size(), out);
}

void WriteTsv(std::FILE* out, const EntryList& entries, DateStyle style) {
    std::vector<size_t> all(entries.Size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    WriteTsv(out, entries, style, all);
}

}  // namespace tamsire
