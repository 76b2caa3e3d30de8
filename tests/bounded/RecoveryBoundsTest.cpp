// Recovery into deep and crowded trees: each folder is made and opened
// relative to its parent's handle (a few hundred handles kept open, least
// recently used closed first), numbered names go on where the last one of
// the same name left off, and a folder made that cannot be opened is
// removed and counted as failed instead of trying the next 100,000 names.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "HostileFat.h"
#include "MeasuredRun.h"
#include "recover/OutputTree.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Folders L0/L1/.../L<depth-1>, one inside the other, folder N in cluster 2 + N.
void NestFolders(Fat16Image& image, uint32_t depth) {
    uint32_t parent = 0, slot = 0;
    for (uint32_t level = 0; level < depth; ++level) {
        image.PutEntry(parent, slot, NumberedShortName('D', level), 0x10, 2 + level, 0, Utf16("L" + std::to_string(level)));
        image.StartFolder(2 + level, parent);
        parent = 2 + level;
        slot = 2;
    }
}

// Removes a tree too deep for a path, by handles: down to a folder with no
// folder in it, empty it, remove it from its parent, and on from there.
void RemoveTree(const std::string& path) {
    std::vector<std::string> names;  // from `path` down to the folder at hand
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0) {
        DIR* dir = ::fdopendir(::dup(fd));
        std::string sub;
        std::vector<std::string> files;
        while (dirent* e = dir ? ::readdir(dir) : nullptr) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            if (e->d_type == DT_DIR) {
                sub = name;
                break;
            }
            files.push_back(name);
        }
        if (dir) ::closedir(dir);
        if (!sub.empty()) {
            const int next = ::openat(fd, sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(fd);
            fd = next;
            names.push_back(sub);
            continue;
        }
        for (const std::string& f : files) ::unlinkat(fd, f.c_str(), 0);
        if (names.empty()) break;
        const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = up;
        if (fd >= 0) ::unlinkat(fd, names.back().c_str(), AT_REMOVEDIR);
        names.pop_back();
    }
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(::rmdir(path.c_str()), 0) << path;
}

TEST(RecoveryBounds, TwentyThousandLevelsAreRecreated) {
    // 1,000 levels took 468,000 openat calls, 20,000 more than 5 minutes:
    // every level was opened again from the top.
    constexpr uint32_t kDepth = 20000;
    Fat16Image image(kDepth + 16);
    NestFolders(image, kDepth);
    const std::string path = image.Save();
    // In memory when we can: removing 20,000 folders from a disk mounted
    // with discard takes half a minute.
    std::string out = TempDir() + "/deep";
    if (std::string shm = "/dev/shm/tamsire-deep-XXXXXX"; fs::is_directory("/dev/shm") && ::mkdtemp(shm.data()))
        out = shm;
    const CliResult run = RunCli("recover " + path + " --all --to " + out);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find(std::to_string(kDepth) + " folders"), std::string::npos) << run.out;
    // Down the chain by handles: the path is far longer than PATH_MAX.
    int fd = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (uint32_t level = 0; level < kDepth && fd >= 0; ++level) {
        const int next = ::openat(fd, ("L" + std::to_string(level)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(next, 0) << "level " << level;
        ::close(fd);
        fd = next;
    }
    if (fd >= 0) ::close(fd);
    RemoveTree(out);
}

TEST(RecoveryBounds, SixteenThousandFoldersOfOneNameAreNumberedOnce) {
    // The free-name search began at "(2)" for each and took 16 s.
    constexpr uint32_t kCount = 16000;
    const uint32_t parentClusters = (kCount + 2 + 15) / 16;
    Fat16Image image(std::max<uint32_t>(4100, parentClusters + kCount + 16));
    const uint32_t top = 2;
    image.PutEntry(0, 0, "PARENT     ", 0x10, top, 0);
    for (uint32_t i = 0; i < parentClusters; ++i) image.Link(top + i, i + 1 < parentClusters ? top + i + 1 : 0xFFFF);
    image.PutEntry(top, 0, ".          ", 0x10, top, 0);
    image.PutEntry(top, 1, "..         ", 0x10, 0, 0);
    for (uint32_t k = 0; k < kCount; ++k) {
        const uint32_t at = k + 2;
        image.PutEntry(top + at / 16, at % 16, "SAME       ", 0x10, top + parentClusters + k, 0);
        image.StartFolder(top + parentClusters + k, top);
    }
    const std::string out = TempDir() + "/same";
    fs::create_directories(out + "/PARENT/SAME (3)");  // a folder already there is used, as before
    { std::ofstream(out + "/PARENT/SAME (5)") << "a file keeps its name"; }
    const CliResult run = RunCli("recover " + image.Save() + " --all --to " + out);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    size_t folders = 0;
    for (const auto& e : fs::directory_iterator(out + "/PARENT")) folders += e.is_directory() ? 1 : 0;
    EXPECT_EQ(folders, kCount);
    for (const char* name : {"SAME", "SAME (2)", "SAME (3)", "SAME (4)", "SAME (6)", "SAME (16001)"})
        EXPECT_TRUE(fs::is_directory(out + "/PARENT/" + name)) << name;
    EXPECT_FALSE(fs::exists(out + "/PARENT/SAME (16002)"));
    EXPECT_TRUE(fs::is_regular_file(out + "/PARENT/SAME (5)"));
}

TEST(RecoveryBounds, AFolderMadeButNotOpenedIsRemovedAndFails) {
    // With no handle left, mkdir works and opening the new folder does not:
    // every further name failed the same way, leaving up to 100,000 folders.
    const std::string out = TempDir() + "/handles";
    fs::create_directories(out);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputTree tree;
        std::string error;
        if (!tree.Open(out, error)) ::_exit(10);
        const OutputTree::Slot folder = tree.AddFolder(OutputTree::kRoot, u"made");
        const OutputTree::Slot inner = tree.AddFolder(folder, u"inner");
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        while (::open("/dev/null", O_RDONLY) >= 0) {
        }
        if (tree.EnsureFolder(folder, error)) ::_exit(11);
        if (error.find(std::strerror(EMFILE)) == std::string::npos || error.find("made") == std::string::npos)
            ::_exit(12);
        // Nor does anything below it get made.
        if (tree.EnsureFolder(inner, error)) ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::is_empty(out)) << "folders left behind";
}

TEST(RecoveryBounds, UnderAnyHandleLimitNoFolderIsLeftBehindAndFailuresAreCounted) {
    // A low limit on open files: folder handles are let go to make room,
    // and a folder still not to be opened is removed, fails, and is counted.
    constexpr uint32_t kDepth = 30;
    Fat16Image image(4100);
    NestFolders(image, kDepth);
    const std::string path = image.Save();
    bool countedSome = false;
    for (int limit = 4; limit <= 24; ++limit) {
        SCOPED_TRACE(limit);
        const std::string out = TempDir() + "/limit";
        const std::string said = CaptureCommand("sh -c 'ulimit -n " + std::to_string(limit) + "; exec " + TAMSIRE_CLI +
                                                " recover " + path + " --all --to " + out + "' 2>/dev/null");
        size_t folders = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            folders += it->is_directory() ? 1 : 0;
        EXPECT_LE(folders, kDepth) << said;
        const size_t at = said.find(" folders could not be created");
        if (at != std::string::npos) {
            countedSome = true;
            const size_t number = said.rfind('\n', at) + 1;
            EXPECT_EQ(std::stoul(said.substr(number, at - number)) + folders, kDepth) << said;
        }
    }
    // The sanitizers' own handles shift the limits that matter.
    if (!kSanitized) {
        EXPECT_TRUE(countedSome);
    }
}

}  // namespace
}  // namespace tamsire::test
