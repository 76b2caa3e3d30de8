// The container libraries are loaded when an image of theirs is opened: a
// machine that lacks one is told so for that image and reads all else.
#include <gtest/gtest.h>

#include <cstring>

#include "sources/LibyalSource.h"
#include "sources/SharedLibrary.h"
#include "sources/Sources.h"

namespace tamsire {
namespace {

// A table of entry points that LoadedCalls fills by binding symbols by name. Its one slot has
// strlen's pointer type, so a bound call can be invoked and its result checked.
struct StringCalls {
    decltype(&std::strlen) length;
};

// The first table binds a symbol libc has, so Get returns a filled table. The second asks for a
// symbol libc lacks, so Get gives null and Problem names both the library and the symbol.
TEST(SharedLibrary, CallsAreBoundByNameAndWhatIsMissingIsNamed) {
    const LoadedCalls<StringCalls> present("libc.so.6", [](SharedLibrary& library, StringCalls& calls) {
        return library.Bind(calls.length, "strlen");
    });
    ASSERT_NE(present.Get(), nullptr);
    EXPECT_EQ(present.Get()->length("four"), 4u);

    const LoadedCalls<StringCalls> lacking("libc.so.6", [](SharedLibrary& library, StringCalls& calls) {
        return library.Bind(calls.length, "tamsire_no_such_call");
    });
    EXPECT_EQ(lacking.Get(), nullptr);
    EXPECT_EQ(lacking.Problem(), "libc.so.6 has no tamsire_no_such_call");
}

// The bind callback always succeeds, so the only failure left is loading the library itself. The
// text is checked only as a prefix, using rfind at position 0, because the loader's own message
// follows the parenthesis.
TEST(SharedLibrary, AContainerWhoseLibraryIsMissingIsUnsupportedNotDamaged) {
    const LoadedCalls<StringCalls> absent("libtamsire-absent.so.9", [](SharedLibrary&, StringCalls&) { return true; });
    SourceError error;
    error.format = "E01";
    EXPECT_EQ(LibraryCalls(absent, error), nullptr);
    EXPECT_EQ(error.problem, SourceProblem::Unsupported);
    const std::u16string text = SourceErrorText("/x/disk.E01", error);
    const std::u16string expected =
        u"/x/disk.E01 is a E01 image that this version does not read: libtamsire-absent.so.9 could not be loaded (";
    EXPECT_EQ(text.rfind(expected, 0), 0u) << std::string(text.begin(), text.end());
}

}  // namespace
}  // namespace tamsire
