// Texts the window builds: totals, the log report, drive sizes.
#include <gtest/gtest.h>

#include <fstream>

#include "LogReport.h"
#include "Settings.h"
#include "support/Fixtures.h"
#include "MainFrame.h"
#include "drives/DriveList.h"
#include "scan/TextUtil.h"

namespace tamsire {
namespace {

// Compares the pure text builders with exact strings: status-bar totals, the saved message-log
// report, drive-size labels, file-system names, and the language read from the settings file. In
// these cases FormatTotals uses Bytes below 1024, KB below 2^20, MB below 2^30 and GB from there,
// with three decimals above Bytes, and the cases sit on each boundary: 2^30 − 1 bytes is
// 1023.999... MB, which rounds to 1024.000 MB and still does not move to GB. "Marked" replaces
// "Total" when marked is set, and "Folder" stays singular for any count.
TEST(FormatTotals, UnitsByMagnitude) {
    struct Case {
        uint64_t size;
        int files, folders;
        bool marked;
        const char* expected;
    } cases[] = {
        {1023, 2, 1, false, " Total 1023 Bytes in 2 Files in 1 Folder"},
        {1024, 2, 1, false, " Total 1.000 KB in 2 Files in 1 Folder"},
        {1536, 2, 1, false, " Total 1.500 KB in 2 Files in 1 Folder"},
        {512, 3, 1, false, " Total 512 Bytes in 3 Files in 1 Folder"},
        {uint64_t(1) << 20, 0, 0, false, " Total 1.000 MB in 0 Files in 0 Folder"},
        {(uint64_t(1) << 30) - 1, 1, 1, false, " Total 1024.000 MB in 1 Files in 1 Folder"},
        {uint64_t(1) << 30, 7, 4, false, " Total 1.000 GB in 7 Files in 4 Folder"},
        {uint64_t(5) << 40, 1, 1, true, " Marked 5120.000 GB in 1 Files in 1 Folder"},
        {0, 0, 0, true, " Marked 0 Bytes in 0 Files in 0 Folder"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf8(CMainFrame::FormatTotals(c.size, c.files, c.folders, c.marked)), c.expected) << c.size;
}

// Activity is written on its own line, and message and time each get their own line indented by 20
// spaces; empty fields are skipped. Here a 79-dash separator comes before each row that has an
// activity, while a row without one follows the one before it directly. Lines end in CRLF, and
// non-ASCII characters in the rows are written as UTF-8 bytes.
TEST(LogReport, BytesOfAReport) {
    const std::vector<LogRowText> rows = {
        {u"", u"orphan end row", u""},  // a first row without activity: no separator, straight after the header
        {u"Creating directory tree", u"Process started", u"Started on Wed Jan 02 02:03:55 1980"},
        {u"", u"Process completed", u"Completed on Wed Jan 02 02:04:10 1980"},
        {u"Logical drive /dev/sdb1 selected", u"Size 1.000 GB, Type FIXED", u"Wed Jan 02 02:05:00 1980"},
        {u"Only activity", u"", u""},
        {u"Caf\u00e9 \u00fcber", u"", u"\u00e9t\u00e9"},
    };
    const std::string dashes79(79, '-');
    const std::string in(20, ' ');
    const std::string expected =
        "-------------------Message Log Report of Brevano Tamsire-------------------\r\n"
        "\r\n" +
        in + "orphan end row\r\n" + dashes79 + "\r\n" +
        "Creating directory tree\r\n" + in + "Process started\r\n" + in + "Started on Wed Jan 02 02:03:55 1980\r\n" +
        in + "Process completed\r\n" + in + "Completed on Wed Jan 02 02:04:10 1980\r\n" + dashes79 + "\r\n" +
        "Logical drive /dev/sdb1 selected\r\n" + in + "Size 1.000 GB, Type FIXED\r\n" + in +
        "Wed Jan 02 02:05:00 1980\r\n" + dashes79 + "\r\n" + "Only activity\r\n" + dashes79 + "\r\n" +
        "Caf\xc3\xa9 \xc3\xbc" "ber\r\n" + in + "\xc3\xa9t\xc3\xa9\r\n";
    EXPECT_EQ(BuildLogReport(rows, u"Message Log Report of Brevano Tamsire"), expected);
}

// An empty log is still the title framed by 19 dashes on each side plus a blank line.
// LogReportPath appends ".Txt" even when the name already ends in ".txt".
TEST(LogReport, EmptyLogIsHeaderAndBlankLine) {
    EXPECT_EQ(BuildLogReport({}, u"T"), "-------------------T-------------------\r\n\r\n");
    EXPECT_EQ(LogReportPath("/tmp/report.txt"), "/tmp/report.txt.Txt");
}

// The label switches to GB only at exactly 2^30 and otherwise uses MB with three decimals: 700 KiB
// is 700/1024 = 0.684 MB, and 1000 bytes is about 0.00095 MB, which rounds to 0.001.
TEST(DriveSize, GigabytesFromOneGiB) {
    EXPECT_EQ(FormatDriveSize(uint64_t(20) << 30), "20.000 GB");
    EXPECT_EQ(FormatDriveSize(uint64_t(512) << 20), "512.000 MB");
    EXPECT_EQ(FormatDriveSize(700 * 1024), "0.684 MB");
    EXPECT_EQ(FormatDriveSize(1000), "0.001 MB");
    EXPECT_EQ(FormatDriveSize((uint64_t(1) << 30) - 1), "1024.000 MB");
}

// For vfat the given FAT variant is used, and an empty one falls back to FAT; for the other types
// shown, the name is upper-cased and the second argument has no effect.
TEST(DriveSize, FileSystemNamesForDispatch) {
    EXPECT_EQ(FileSystemName("vfat", "FAT32"), "FAT32");
    EXPECT_EQ(FileSystemName("vfat", "FAT12"), "FAT12");
    EXPECT_EQ(FileSystemName("vfat", ""), "FAT");
    EXPECT_EQ(FileSystemName("ntfs", ""), "NTFS");
    EXPECT_EQ(FileSystemName("ext4", "1.0"), "EXT4");
}

// Each std::ofstream temporary truncates the file, so the third write replaces the Path line and
// leaves LANG=2 under [General] as the only value.
TEST(Settings, LanguageFromTheSettingsFile) {
    const std::string dir = test::TempDir();
    const QString path = QString::fromStdString(dir + "/app.conf");
    EXPECT_FALSE(ReadLanguageSetting(path)) << "no file: English";
    std::ofstream(dir + "/app.conf") << "[General]\nPath=/opt/brevano\n";
    EXPECT_FALSE(ReadLanguageSetting(path)) << "no LANG value: English";
    std::ofstream(dir + "/app.conf") << "[General]\nLANG=2\n";
    EXPECT_EQ(ReadLanguageSetting(path), 2u);
}

}  // namespace
}  // namespace tamsire
