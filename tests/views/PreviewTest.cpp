// The preview dock on files of a FAT image made here with mkfs.fat and
// mtools (a JPEG, a PNG, a UTF-16 text and a binary file, all deleted), and
// on the same image cut short, as a source whose sectors cannot all be read.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

#include "drives/ScanStart.h"
#include "scan/AppState.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"
#include "support/RecordingHost.h"
#include "views/PreviewContent.h"
#include "views/PreviewDock.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;
using views::PreviewDock;

// Runs the shell's "command -v" with output discarded; a zero exit status means the tool is on the
// PATH, which SetUp needs before it builds an image.
bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// Blue 200x150 picture with a yellow 120x90 box at (40,30), so (100,75) falls inside the box and
// (5,5) in the blue border, the two pixels PicturesTextAndHex checks.
QImage Picture() {
    QImage image(200, 150, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(30, 120, 200));
    painter.fillRect(40, 30, 120, 90, QColor(250, 200, 40));
    return image;
}

// UTF-16 text mixing accented Latin, punctuation and Japanese with CRLF line ends, so the preview
// must keep every character to match its first 20 code units.
const char16_t kText[] = u"Grüße aus Köln, ¡hola!, 日本語のテキスト\r\nsecond line\r\n";

// Makes the image: four files written, then deleted.
std::string MakeImage(const QString& dir) {
    const std::string d = dir.toStdString();
    Picture().save(dir + "/photo.jpg", "JPEG", 90);
    Picture().save(dir + "/pic.png", "PNG");
    QFile text(dir + "/notes.txt");
    if (!text.open(QIODevice::WriteOnly)) return {};
    // Little-endian byte order mark first, which the text preview reports as "UTF-16LE".
    text.write("\xFF\xFE", 2);
    // Each copy leaves out the two bytes of the terminating null char16_t, so the 40 copies run on
    // as one text.
    for (size_t r = 0; r < 40; ++r)
        text.write(reinterpret_cast<const char*>(kText), qint64(sizeof kText - 2));
    text.close();
    QFile blob(dir + "/blob.bin");
    if (!blob.open(QIODevice::WriteOnly)) return {};
    QByteArray bytes;
    // 6000 bytes cycling 00 to ff: the hex dump starts "00 01 02", and the first full run of 256
    // such bytes lets the short-source test find where the file's data lies in the image.
    for (int i = 0; i < 6000; ++i) bytes.append(char(i % 256));
    blob.write(bytes);
    blob.close();
    const std::string img = d + "/prev.img";
    // A 4 MiB FAT12 image with four sectors per cluster; the files are copied into the root and
    // then deleted, so the scan finds them only as deleted entries.
    const std::string script =
        "cd '" + d + "' && export MTOOLS_SKIP_CHECK=1 && truncate -s 4M prev.img && "
        "mkfs.fat -F 12 -s 4 prev.img >/dev/null && "
        "mcopy -i prev.img photo.jpg pic.png notes.txt blob.bin ::/ && "
        "mdel -i prev.img ::/photo.jpg ::/pic.png ::/notes.txt ::/blob.bin";
    // Any failed step yields an empty path, which SetUp rejects.
    return std::system(script.c_str()) == 0 ? img : std::string();
}

// Holds the app state and a RecordingHost bound to it; Scan registers the image as volume 0 and
// runs a scan, whose recorded entries ByExtension then searches.
struct Scanned {
    AppState app;
    RecordingHost host{app};
    bool Scan(const std::string& path, uint64_t claimedBytes) {
        // A claimed length beyond the file: reads past its end fail, as
        // unreadable sectors of a damaged disk do.
        VolumeTable::Assign(0, VolumeSource{path, 0, claimedBytes});
        ScanTarget target;
        target.driveCode = 0;
        target.fileSystem = ProbeVolume(0);
        // Sector count comes from the claimed length, so with a cut image the scan still covers
        // the full volume.
        target.totalSectors = claimedBytes / kSectorSize;
        const bool found = RunScan(host, target);
        app.m_bBusy = 0;
        return found;
    }
    // Short names read in either case (the NT case bits).
    const EntryRecord* ByExtension(const std::u16string& ext) {
        // First deleted entry whose name ends with ext, ignoring case; nullptr when there is none.
        for (const EntryRecord& r : host.Entries())
            if (r.deleted && QString::fromStdU16String(r.name).endsWith(QString::fromStdU16String(ext), Qt::CaseInsensitive))
                return &r;
        return nullptr;
    }
};

bool Preview(PreviewDock& dock, const EntryRecord* entry) {
    // The spy exists before ShowEntry, so an emit made during the call is already counted;
    // otherwise it waits up to 10 s and returns false on timeout.
    QSignalSpy shown(&dock, &PreviewDock::previewShown);
    dock.ShowEntry(entry);
    return shown.count() > 0 || shown.wait(10000);  // nothing to read shows at once
}

class PreviewDockTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Have("mkfs.fat") || !Have("mcopy")) GTEST_SKIP() << "mkfs.fat and mtools are needed";
        ASSERT_TRUE(dir_.isValid());
        image_ = MakeImage(dir_.path());
        ASSERT_FALSE(image_.empty());
    }
    // Closes the volumes that Scan assigned through VolumeTable, once each test ends.
    void TearDown() override { CloseVolumes(); }
    QTemporaryDir dir_;
    std::string image_;
};

TEST_F(PreviewDockTest, PicturesTextAndHex) {
    Scanned scan;
    // Claimed length equals the file's size, so every sector can be read.
    ASSERT_TRUE(scan.Scan(image_, fs::file_size(image_)));
    PreviewDock dock(scan.app);
    dock.resize(400, 300);

    for (const char16_t* ext : {u".JPG", u".PNG"}) {
        SCOPED_TRACE(ToUtf8(ext));
        const EntryRecord* file = scan.ByExtension(ext);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(Preview(dock, file));
        ASSERT_EQ(dock.Current(), PreviewDock::Showing::Image);
        EXPECT_EQ(dock.ShownImage().size(), QSize(200, 150));
        // The yellow box in the middle, blue around it (JPEG changes colours a little).
        const QColor middle = dock.ShownImage().pixelColor(100, 75), corner = dock.ShownImage().pixelColor(5, 5);
        EXPECT_GT(middle.red(), 200);
        EXPECT_GT(corner.blue(), 150);
        EXPECT_TRUE(dock.StatusText().isEmpty()) << dock.StatusText().toStdString();
    }

    const EntryRecord* text = scan.ByExtension(u".TXT");
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(Preview(dock, text));
    ASSERT_EQ(dock.Current(), PreviewDock::Showing::Text);
    // Only the first 20 UTF-16 units of kText; the byte order mark must not show in the text.
    EXPECT_TRUE(dock.ShownText().startsWith(QString::fromUtf16(kText, 20)));
    EXPECT_TRUE(dock.StatusText().contains("UTF-16LE"));

    const EntryRecord* blob = scan.ByExtension(u".BIN");
    ASSERT_NE(blob, nullptr);
    ASSERT_TRUE(Preview(dock, blob));
    ASSERT_EQ(dock.Current(), PreviewDock::Showing::Hex);
    // Offset, then 16 bytes in two groups of eight, then the bytes as characters, with a dot for
    // each byte that is not printable.
    EXPECT_TRUE(dock.ShownText().startsWith("00000000  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f  ................"))
        << dock.ShownText().left(100).toStdString();

    // A folder, or nothing selected, empties it.
    ASSERT_TRUE(Preview(dock, nullptr));
    EXPECT_EQ(dock.Current(), PreviewDock::Showing::Message);
}

TEST_F(PreviewDockTest, UnreadablePartsOfAShortSource) {
    Scanned full;
    ASSERT_TRUE(full.Scan(image_, fs::file_size(image_)));
    // Find where blob.bin's data starts: the dump of the full image shows
    // its first bytes, so cut the image 2 KiB into them.
    std::string bytes;
    {
        QFile f(QString::fromStdString(image_));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll().toStdString();
    }
    std::string pattern;
    for (int i = 0; i < 256; ++i) pattern += char(i);
    const size_t at = bytes.find(pattern);
    ASSERT_NE(at, std::string::npos);
    const std::string cut = dir_.path().toStdString() + "/cut.img";
    fs::copy_file(image_, cut);
    // Exactly 2048 bytes of blob.bin's data stay in the file.
    fs::resize_file(cut, at + 2048);

    Scanned scan;
    // Claims the uncut length, so reads past the cut fail like bad sectors.
    ASSERT_TRUE(scan.Scan(cut, fs::file_size(image_)));
    PreviewDock dock(scan.app);
    const EntryRecord* blob = scan.ByExtension(u".BIN");
    ASSERT_NE(blob, nullptr);
    ASSERT_TRUE(Preview(dock, blob));
    ASSERT_EQ(dock.Current(), PreviewDock::Showing::Hex);
    // 6000 bytes, the first 2048 read: the rest is pointed out.
    EXPECT_TRUE(dock.StatusText().contains("3952 of the first 6000 bytes could not be read")) << dock.StatusText().toStdString();
    // 0x800 is 2048, the first lost byte; 0x176f is 5999, the file's last; 6000 - 2048 = 3952
    // bytes lost.
    EXPECT_TRUE(dock.StatusText().contains("0x800-0x176f")) << dock.StatusText().toStdString();
    EXPECT_TRUE(dock.ShownText().startsWith("00000000  00 01 02"));
}

TEST(PreviewContent, GuessesTheKind) {
    auto bytes = [](const QByteArray& a) { return std::vector<uint8_t>(a.begin(), a.end()); };
    // Latin-1 bytes such as e9 that are not valid UTF-8, UTF-16LE with no byte order mark but a
    // zero in every second byte, UTF-16BE with an FE FF mark, and an ELF header full of NULs that
    // must fall back to hex with no encoding.
    struct Case {
        QByteArray data;
        views::PreviewKind kind;
        const char* encoding;
    } cases[] = {
        {QByteArray("plain ASCII text\n"), views::PreviewKind::Text, "UTF-8"},
        {QString::fromUtf16(u"Grüße").toUtf8(), views::PreviewKind::Text, "UTF-8"},
        {QByteArray("caf\xe9 cr\xe8me br\xfbl\xe9\n"), views::PreviewKind::Text, "Latin-1"},
        {QByteArray("h\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d\0", 22), views::PreviewKind::Text, "UTF-16LE"},
        {QByteArray("\xFE\xFF\0h\0i", 6), views::PreviewKind::Text, "UTF-16BE"},
        {QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0", 18), views::PreviewKind::Hex, ""},
    };
    for (const Case& c : cases) {
        // The data in hex names the failing case.
        SCOPED_TRACE(c.data.toHex().toStdString());
        const views::PreviewContent content = views::MakePreviewContent(bytes(c.data));
        EXPECT_EQ(content.kind, c.kind);
        EXPECT_EQ(content.encoding.toStdString(), c.encoding);
    }
}

}  // namespace
}  // namespace tamsire::test
