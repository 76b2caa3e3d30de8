#include "SortKeys.h"

#include <QString>
#include <algorithm>

namespace tamsire::views {

namespace {

// The decimal number starting at `pos`, read up to the first non-digit; 0
// when the text ends before it.
int64_t FieldAt(std::string_view text, size_t pos) {
    int64_t value = 0;
    for (size_t k = pos; k < text.size() && k < pos + 10 && text[k] >= '0' && text[k] <= '9'; ++k)
        value = value * 10 + (text[k] - '0');
    return value;
}

// The first four code units of a text, high unit first, missing units 0:
// when two prefixes differ they order as the texts do, so most comparisons
// of a sort never leave the array being sorted.
uint64_t PrefixOf(std::u16string_view text) {
    uint64_t prefix = 0;
    for (size_t k = 0; k < 4; ++k) prefix = (prefix << 16) | (k < text.size() ? text[k] : 0);
    return prefix;
}

}  // namespace

int64_t DateSortKey(std::string_view text) {
    const int64_t day = FieldAt(text, 0), month = FieldAt(text, 3), year = FieldAt(text, 6);
    const int64_t hour = FieldAt(text, 11), minute = FieldAt(text, 14), second = FieldAt(text, 17);
    // 31 days a month and 12 months a year keep every later date above every
    // earlier one (a 30-day month would put the 31st after the next 1st).
    return ((((year * 12 + month) * 31 + day) * 24 + hour) * 60 + minute) * 60 + second;
}

void AppendCaseFolded(std::u16string_view text, std::u16string& out) {
    const size_t at = out.size();
    out.resize(at + text.size());
    char16_t* folded = out.data() + at;
    size_t k = 0;
    for (; k < text.size() && text[k] < 0x80; ++k) {
        const char16_t c = text[k];
        folded[k] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    }
    if (k == text.size()) return;
    out.resize(at);
    const QString byQt = QStringView(text.data(), static_cast<qsizetype>(text.size())).toString().toCaseFolded();
    out.append(reinterpret_cast<const char16_t*>(byQt.utf16()), static_cast<size_t>(byQt.size()));
}

std::vector<uint64_t> FoldedTextKeys(const std::vector<std::u16string_view>& texts) {
    const size_t count = texts.size();
    // Every folded text in one buffer: a million small strings would cost a
    // million allocations.
    std::u16string pool;
    size_t total = 0;
    for (std::u16string_view text : texts) total += text.size();
    pool.reserve(total);
    std::vector<size_t> start(count + 1);
    for (size_t k = 0; k < count; ++k) {
        start[k] = pool.size();
        AppendCaseFolded(texts[k], pool);
    }
    start[count] = pool.size();
    const auto folded = [&](uint32_t k) { return std::u16string_view(pool).substr(start[k], start[k + 1] - start[k]); };

    struct Item {
        uint64_t prefix;
        uint32_t index;
    };
    std::vector<Item> items(count);
    for (size_t k = 0; k < count; ++k) items[k] = {PrefixOf(folded(static_cast<uint32_t>(k))), static_cast<uint32_t>(k)};
    const auto foldedLess = [&](const Item& a, const Item& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : folded(a.index) < folded(b.index);
    };
    std::sort(items.begin(), items.end(), foldedLess);

    // The rank of the folded text goes in the high half; texts that fold
    // alike are told apart by the rank of the text itself in the low half.
    std::vector<uint64_t> keys(count);
    uint32_t rank = 0;
    std::vector<uint32_t> group;
    for (size_t begin = 0, end; begin < count; begin = end, ++rank) {
        end = begin + 1;
        while (end < count && !foldedLess(items[begin], items[end])) ++end;
        if (end - begin == 1) {
            keys[items[begin].index] = uint64_t(rank) << 32;
            continue;
        }
        group.clear();
        for (size_t k = begin; k < end; ++k) group.push_back(items[k].index);
        std::sort(group.begin(), group.end(), [&](uint32_t a, uint32_t b) { return texts[a] < texts[b]; });
        uint32_t same = 0;
        for (size_t k = 0; k < group.size(); ++k) {
            if (k > 0 && texts[group[k - 1]] != texts[group[k]]) ++same;
            keys[group[k]] = (uint64_t(rank) << 32) | same;
        }
    }
    return keys;
}

}  // namespace tamsire::views
