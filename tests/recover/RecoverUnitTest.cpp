// Safe names and LZNT1 on hand-made input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "recover/Lznt1.h"
#include "recover/SafeName.h"

namespace tamsire {
namespace {

TEST(SafeName, MakesOneHarmlessComponent) {
    const std::vector<std::pair<std::u16string, std::string>> cases = {
        {u"report.doc", "report.doc"},
        {u"", "_"},
        {u".", "_."},
        {u"..", "_.."},
        {u"../x", ".._x"},
        {u"a\\b/c", "a_b_c"},
        {u"tab\there\x7f", "tab_here_"},
        {u"caf\u00e9", "caf\xc3\xa9"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xef\xbf\xbdx"},  // an unpaired surrogate
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(MakeSafeName(in), want);

    // Long names are cut on a character boundary and keep their extension.
    const std::string cut = MakeSafeName(std::u16string(200, u'\u00e9') + u".txt");
    EXPECT_LE(cut.size(), kMaxSafeNameBytes);
    EXPECT_TRUE(cut.ends_with(".txt"));
    EXPECT_EQ((cut.size() - 4) % 2, 0u);  // whole two-byte characters only

    EXPECT_EQ(NumberedName("a.txt", 2), "a (2).txt");
    EXPECT_EQ(NumberedName("noext", 3), "noext (3)");
    EXPECT_EQ(NumberedName(".profile", 2), ".profile (2)");
    EXPECT_EQ(MakePortableName("what? a:b|c."), "what_ a_b_c_");
}

TEST(Lznt1, LiteralsBackReferencesAndStoredChunks) {
    // "abc", then a reference 3 back, 6 long: "abcabcabc".
    const std::vector<uint8_t> packed = {0x05, 0xB0, 0x08, 'a', 'b', 'c', 0x03, 0x20, 0x00, 0x00};
    std::vector<uint8_t> out(4096, 0xEE);
    const Lznt1Result r = DecompressLznt1(packed, out);
    EXPECT_FALSE(r.damaged);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 9), "abcabcabc");
    EXPECT_EQ(out[9], 0);  // the rest of the 4096-byte chunk reads as zeros
    EXPECT_EQ(out[4095], 0);

    // A chunk stored as is (no compression flag).
    std::vector<uint8_t> stored = {0xFF, 0x3F};
    stored.resize(2 + 4096, 'z');
    std::vector<uint8_t> out2(8192, 0xEE);
    EXPECT_EQ(DecompressLznt1(stored, out2).produced, 4096u);
    EXPECT_EQ(out2[4095], 'z');
}

TEST(Lznt1, DamagedInputNeverReadsOrWritesOutOfBounds) {
    // A reference before the chunk's start, and a chunk longer than the input.
    std::vector<uint8_t> room(4096);
    EXPECT_TRUE(DecompressLznt1(std::vector<uint8_t>{0x02, 0xB0, 0x01, 0x00, 0x10}, room).damaged);
    EXPECT_TRUE(DecompressLznt1(std::vector<uint8_t>{0xFF, 0xBF, 0x00}, room).damaged);
    std::mt19937 random(12);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> in(random() % 9000);
        for (uint8_t& b : in) b = uint8_t(random());
        std::vector<uint8_t> out(random() % 70000);
        const Lznt1Result r = DecompressLznt1(in, out);
        EXPECT_LE(r.produced, out.size());
    }
}

}  // namespace
}  // namespace tamsire
