// Disk image containers made from the fixtures by the formats' own tools
// (qemu-img, ewfacquire) at test time: `tamsire scan` and `tamsire recover`
// must see exactly what they see in the raw image, and containers that
// cannot be read must say why.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace tamsire {
namespace {

namespace fs = std::filesystem;

bool HaveTool(const std::string& name) {
    return !test::CaptureCommand("command -v " + name + " 2>/dev/null").empty();
}

bool RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

struct Conversion {
    const char* name;  // container kind, as its file is named here
    const char* tool;
    std::string (*command)(const std::string& raw, const std::string& out);
};

const Conversion kConversions[] = {
    {"E01", "ewfacquire",
     [](const std::string& raw, const std::string& out) {
         // -u: unattended; -t: the target without its .E01.
         return "ewfacquire -u -q -c deflate:fast -f encase6 -t " + out.substr(0, out.size() - 4) + " " + raw;
     }},
    {"vhd", "qemu-img", [](const std::string& raw, const std::string& out) { return "qemu-img convert -O vpc " + raw + " " + out; }},
    {"vhdx", "qemu-img", [](const std::string& raw, const std::string& out) { return "qemu-img convert -O vhdx " + raw + " " + out; }},
    {"vmdk", "qemu-img", [](const std::string& raw, const std::string& out) { return "qemu-img convert -O vmdk " + raw + " " + out; }},
    {"qcow2", "qemu-img", [](const std::string& raw, const std::string& out) { return "qemu-img convert -O qcow2 " + raw + " " + out; }},
};

// The fixture in every container; the raw image first.
std::vector<std::string> Containers(const std::string& fixture, const std::string& dir) {
    const std::string raw = test::FixtureImage(fixture);
    std::vector<std::string> made;
    for (const Conversion& c : kConversions) {
        if (!HaveTool(c.tool)) continue;
        // Named as raw images are, so that only their content tells them
        // apart (ewfacquire insists on its own extension).
        const std::string stem = dir + "/" + fs::path(fixture).stem().string();
        const std::string out = std::string(c.name) == "E01" ? stem + ".E01" : stem + "-" + c.name + ".img";
        EXPECT_TRUE(RunQuietly(c.command(raw, out))) << c.command(raw, out);
        made.push_back(out);
    }
    return made;
}

// Every file below `dir` with its MD5, sorted by path.
std::string TreeDigest(const std::string& dir) {
    return test::CaptureCommand("cd '" + dir + "' && find . -type f -print0 | sort -z | xargs -0 -r md5sum");
}

struct SameAsRaw {
    const char* fixture;
    const char* options;  // e.g. a partition
};

class ContainerScan : public ::testing::TestWithParam<SameAsRaw> {};

TEST_P(ContainerScan, ScanAndRecoveryEqualTheRawImage) {
    const SameAsRaw& c = GetParam();
    const std::string dir = test::TempDir();
    const std::string raw = test::FixtureImage(c.fixture);
    const auto rawScan = test::RunCli(std::string("scan --tsv ") + c.options + " " + raw);
    ASSERT_EQ(rawScan.exitCode, 0);
    ASSERT_GT(test::SplitText(rawScan.out, '\n').size(), 3u);
    const std::string rawTo = dir + "/raw-out";
    const auto rawRecover = test::RunCli(std::string("recover --all ") + c.options + " --to " + rawTo + " " + raw);
    const std::string rawTree = TreeDigest(rawTo);
    ASSERT_FALSE(rawTree.empty());

    const auto containers = Containers(c.fixture, dir);
    if (containers.empty()) GTEST_SKIP() << "neither qemu-img nor ewfacquire is installed";
    for (const std::string& image : containers) {
        SCOPED_TRACE(image);
        const auto scan = test::RunCli(std::string("scan --tsv ") + c.options + " " + image);
        EXPECT_EQ(scan.exitCode, 0);
        EXPECT_EQ(scan.out, rawScan.out) << "the same entries, in the same order, with the same fields";
        const std::string to = dir + "/" + fs::path(image).filename().string() + "-out";
        const auto recover = test::RunCli(std::string("recover --all ") + c.options + " --to " + to + " " + image);
        EXPECT_EQ(recover.exitCode, rawRecover.exitCode);
        EXPECT_EQ(TreeDigest(to), rawTree) << "the same files with the same bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ContainerScan,
                         ::testing::Values(SameAsRaw{"ntfs-tree.img", ""},
                                           // A partition table made by sfdisk: a logical FAT16 partition.
                                           SameAsRaw{"disk-mbr.img", "--partition 5"},
                                           SameAsRaw{"disk-gpt.img", "--partition 1"}));

TEST(ContainerScan, PartitionsOfAContainerAreListed) {
    if (!HaveTool("qemu-img")) GTEST_SKIP() << "qemu-img is not installed";
    const std::string image = test::TempDir() + "/disk.qcow2";
    ASSERT_TRUE(RunQuietly("qemu-img convert -O qcow2 " + test::FixtureImage("disk-mbr.img") + " " + image));
    const std::string out = test::CaptureCommand(std::string(TAMSIRE_CLI) + " scan " + image + " 2>&1");
    EXPECT_NE(out.find("holds a partition table"), std::string::npos) << out;
    EXPECT_NE(out.find("5  FAT16"), std::string::npos) << out;
}

// ---- containers that cannot be read -------------------------------------

struct Outcome {
    int exitCode = -1;
    std::string text;  // stdout and stderr
};

Outcome ScanOutcome(const std::string& image) {
    Outcome o;
    const std::string out = test::CaptureCommand(std::string(TAMSIRE_CLI) + " scan --tsv '" + image + "' 2>&1; echo \"rc=$?\"");
    const size_t at = out.rfind("rc=");
    o.exitCode = at == std::string::npos ? -1 : std::stoi(out.substr(at + 3));
    o.text = out.substr(0, at);
    return o;
}

void CutFile(const std::string& from, const std::string& to, uintmax_t bytes) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::resize_file(to, bytes);
}

void Poke(const std::string& path, uint64_t offset, const std::string& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(offset));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadBytes(const std::string& path, uint64_t offset, size_t count) {
    std::ifstream f(path, std::ios::binary);
    f.seekg(std::streamoff(offset));
    std::string bytes(count, '\0');
    f.read(bytes.data(), std::streamsize(count));
    return bytes;
}

uint32_t Be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

std::string BeBytes32(uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The VHD checksum: the ones' complement of the byte sum, its own field
// counted as zero.
void FixVhdChecksum(const std::string& path, uint64_t offset, size_t length, size_t checksumAt) {
    Poke(path, offset + checksumAt, std::string(4, '\0'));
    const std::string bytes = ReadBytes(path, offset, length);
    uint32_t sum = 0;
    for (char c : bytes) sum += uint8_t(c);
    Poke(path, offset + checksumAt, BeBytes32(~sum));
}

// No tool at hand writes a differencing VHD, so one is made from a dynamic
// VHD of the same disk: disk type 4 in both footer copies, and the parent's
// name and identifier in the dynamic header. Every block stays allocated
// in the child, so its content is the parent's.
void MakeDifferencingVhd(const std::string& dynamic, const std::string& child, const std::string& parentName,
                         const std::string& parent) {
    fs::copy_file(dynamic, child, fs::copy_options::overwrite_existing);
    const uint64_t size = fs::file_size(child);
    for (uint64_t footer : {uint64_t(0), size - 512}) {
        Poke(child, footer + 60, BeBytes32(4));
        FixVhdChecksum(child, footer, 512, 64);
    }
    const std::string head = ReadBytes(child, 0, 512);
    const uint64_t header = uint64_t(Be32(head, 16)) << 32 | Be32(head, 20);
    std::string name;
    for (char c : parentName) name += std::string{'\0', c};  // UTF-16 big-endian
    name.resize(512, '\0');
    Poke(child, header + 64, name);
    Poke(child, header + 40, ReadBytes(parent, 68, 16));  // the parent's unique id
    FixVhdChecksum(child, header, 1024, 36);
}

TEST(BrokenContainer, EachSaysWhatIsWrongAndNothingCrashes) {
    if (!HaveTool("qemu-img")) GTEST_SKIP() << "qemu-img is not installed";
    const std::string dir = test::TempDir();
    const std::string raw = test::FixtureImage("ntfs-tree.img");
    const std::string rawTsv = test::RunCli("scan --tsv " + raw).out;
    auto convert = [&](const std::string& args, const std::string& out) {
        EXPECT_TRUE(RunQuietly("qemu-img convert " + args + " " + raw + " " + dir + "/" + out)) << out;
        return dir + "/" + out;
    };
    const std::string qcow = convert("-O qcow2", "whole.qcow2");
    const std::string vhd = convert("-O vpc", "whole.vhd");
    const std::string vhdx = convert("-O vhdx", "whole.vhdx");

    // A header cut short, and one whose numbers make no sense.
    CutFile(qcow, dir + "/cut.qcow2", 4096);
    CutFile(vhdx, dir + "/cut.vhdx", 20000);
    fs::copy_file(qcow, dir + "/garbled.qcow2");
    Poke(dir + "/garbled.qcow2", 20, "\xff\xff\xff\xff");  // cluster bits
    // A QCOW2 over a backing file that is not there (it was moved away).
    ASSERT_TRUE(RunQuietly("cd " + dir + " && qemu-img create -q -f qcow2 -b whole.qcow2 -F qcow2 overlay.qcow2"));
    fs::create_directory(dir + "/elsewhere");
    fs::copy_file(dir + "/overlay.qcow2", dir + "/elsewhere/overlay.qcow2");
    // Encrypted the two ways qemu knows: AES by qemu-img; LUKS by its header
    // field only, as qemu-img spends seconds deriving a LUKS key.
    const std::string aes = convert("-O qcow2 --object secret,id=k,data=password -o encrypt.key-secret=k,encrypt.format=aes",
                                    "aes.qcow2");
    const std::string luks = dir + "/luks.qcow2";
    fs::copy_file(qcow, luks);
    Poke(luks, 32, BeBytes32(2));  // crypt method 2: LUKS
    // A VMDK split in extents, one of which stayed behind.
    convert("-O vmdk -o subformat=twoGbMaxExtentSparse", "split.vmdk");
    fs::create_directory(dir + "/copied");
    fs::copy_file(dir + "/split.vmdk", dir + "/copied/split.vmdk");
    // Differencing VHDs: the parent missing, or not the one it was made from.
    MakeDifferencingVhd(vhd, dir + "/child.vhd", "parent.vhd", vhd);
    MakeDifferencingVhd(vhd, dir + "/stranger.vhd", "whole.vhdx", vhd);

    struct Case {
        std::string image;
        const char* says;
    } cases[] = {
        {dir + "/cut.qcow2", "QCOW2 image that cannot be read: it is damaged or incomplete"},
        {dir + "/garbled.qcow2", "QCOW2 image that cannot be read: it is damaged or incomplete"},
        {dir + "/cut.vhdx", "VHDX image that cannot be read: it is damaged or incomplete"},
        {dir + "/elsewhere/overlay.qcow2", "the parent whole.qcow2 cannot be found"},
        {aes, "is an encrypted QCOW2 image"},
        {luks, "is an encrypted QCOW2 image"},
        {dir + "/copied/split.vmdk", "VMDK image whose data files are not all there"},
        {dir + "/child.vhd", "the parent parent.vhd cannot be found"},
        {dir + "/stranger.vhd", "is not the parent it was made from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const Outcome o = ScanOutcome(c.image);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_NE(o.text.find(c.says), std::string::npos) << o.text;
    }

    // The overlay beside its backing file, and the differencing VHD beside
    // its parent, read as the whole disk.
    EXPECT_EQ(test::RunCli("scan --tsv " + dir + "/overlay.qcow2").out, rawTsv);
    fs::copy_file(vhd, dir + "/parent.vhd");
    EXPECT_EQ(test::RunCli("scan --tsv " + dir + "/child.vhd").out, rawTsv);
}

TEST(BrokenContainer, TruncatedE01IsDamagedNotAnEmptyVolume) {
    if (!HaveTool("ewfacquire")) GTEST_SKIP() << "ewfacquire is not installed";
    const std::string dir = test::TempDir();
    ASSERT_TRUE(RunQuietly("ewfacquire -u -q -f encase6 -t " + dir + "/disk " + test::FixtureImage("ntfs-tree.img")));
    // Cut inside its chunks: libewf still opens it and would hand out zeros.
    CutFile(dir + "/disk.E01", dir + "/cut.E01", fs::file_size(dir + "/disk.E01") / 2);
    const Outcome o = ScanOutcome(dir + "/cut.E01");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.text.find("E01 image that cannot be read: it is damaged or incomplete"), std::string::npos) << o.text;
}

}  // namespace
}  // namespace tamsire
