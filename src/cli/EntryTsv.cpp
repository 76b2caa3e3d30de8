#include "EntryTsv.h"

#include <cinttypes>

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
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

std::vector<std::string> EntryPaths(const EntryList& entries) {
    const size_t n = entries.Size();
    std::vector<std::string> paths(n);
    std::vector<uint8_t> state(n, 0);  // 0 unknown, 1 in progress, 2 done
    std::vector<size_t> chain;
    for (size_t start = 0; start < n; ++start) {
        // Walk up to a record whose path is known, then fill the chain back down.
        chain.clear();
        size_t at = start;
        while (at != EntryList::npos && state[at] == 0) {
            state[at] = 1;
            chain.push_back(at);
            at = (at == 0) ? EntryList::npos : entries.FindFolderById(entries[at].parentId);
        }
        // `at` is npos (top reached) or a record already done or on this chain (a cycle).
        std::string base = (at != EntryList::npos && state[at] == 2) ? paths[at] : std::string();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const size_t i = *it;
            if (i == 0) {
                paths[i].clear();
            } else {
                const std::string name = EscapeTsv(ToUtf8(entries[i].name));
                paths[i] = base.empty() ? name : base + "/" + name;
            }
            state[i] = 2;
            base = paths[i];
        }
    }
    return paths;
}

void WriteTsv(std::FILE* out, const EntryList& entries, DateStyle style, const std::vector<size_t>& which) {
    const std::vector<std::string> paths = EntryPaths(entries);
    std::fputs("id\tparent_id\ttype\tdeleted\tsize\tfile_id\tmodified\tcreated\taccessed\tpath\tcondition\n", out);
    for (size_t i : which) {
        const EntryRecord& r = entries[i];
        std::fprintf(out, "%" PRIu32 "\t%" PRIu32 "\t%s\t%u\t%" PRIu64 "\t%" PRIu32 "\t%s\t%s\t%s\t%s\t%s\n", r.id,
                     r.parentId, r.IsFolder() ? "folder" : "file", unsigned(r.deleted), r.IsFolder() ? 0 : r.size,
                     DisplayedFileId(r, style), FormatDate(r, DateColumn::Modified, style).c_str(),
                     FormatDate(r, DateColumn::Created, style).c_str(),
                     FormatDate(r, DateColumn::Accessed, style).c_str(), paths[i].c_str(),
                     ConditionKeyword(r.condition));
    }
}

void WriteTsv(std::FILE* out, const EntryList& entries, DateStyle style) {
    std::vector<size_t> all(entries.Size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    WriteTsv(out, entries, style, all);
}

}  // namespace tamsire
