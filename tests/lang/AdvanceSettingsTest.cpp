// The Advance Settings dialog against a settings file in a temporary folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CAdvanceSettingsDlg.h"

namespace tamsire {
namespace {

// Each test gets its own empty temporary folder. The settings file in it does not exist until
// MakeFile writes it.
class AdvanceSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("settings.conf"));
    }
    // The settings file exists (the installation made it), holding `values`.
    void MakeFile(std::initializer_list<std::pair<const char*, QVariant>> values = {}) {
        // The file is created empty first, so it exists even with no values. The dialog writes
        // only to a file that already exists, as WithoutTheSettingsFileNothingIsWrittenOrShown
        // shows. Opening with WriteOnly also truncates what an earlier call left.
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // The values are written back when this QSettings goes out of scope at the end of the
        // function.
        QSettings settings(path_, QSettings::IniFormat);
        for (const auto& [name, value] : values) settings.setValue(QString::fromLatin1(name), value);
    }
    // A new QSettings on each call reads what is on disk now, including what the dialog has just
    // written.
    QVariant Stored(const char* name) const { return QSettings(path_, QSettings::IniFormat).value(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
    QString path_;
    AppState app_;
};

TEST_F(AdvanceSettings, WithoutValuesShowsZeroAndWholeBlocksAndStepsUpToOne) {
    MakeFile();
    // Starting at 5 shows that the dialog reads the file, not the value already in app_.
    app_.m_nReadRetries = 5;  // loaded afresh on every opening
    CAdvanceSettingsDlg dialog(app_, path_);
    // A missing RR shows as 0, and a missing RS selects whole blocks.
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(app_.m_nReadRetries, 0u);
    EXPECT_TRUE(dialog.WholeBlockButton()->isChecked());
    EXPECT_FALSE(dialog.OneSectorButton()->isChecked());
    dialog.StepUp();
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("1"));
}

TEST_F(AdvanceSettings, StoredValuesAreShownAndTooManyRetriesShowThree) {
    MakeFile({{"RR", 9}, {"RS", 1}});
    CAdvanceSettingsDlg dialog(app_, path_);
    // A stored 9 is above the spin's top of 6, so it shows as 3, while app_ keeps the 9 read from
    // the file.
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(app_.m_nReadRetries, 9u);
    EXPECT_EQ(app_.m_nReadMode, 1u);
    EXPECT_TRUE(dialog.OneSectorButton()->isChecked());
}

TEST_F(AdvanceSettings, SpinWrapsAroundBothWays) {
    MakeFile({{"RR", 1}});
    CAdvanceSettingsDlg dialog(app_, path_);
    // The steps cycle through 1 to 6: one down from 1 gives 6, one up from 6 gives 1, and two down
    // from 1 give 6, then 5.
    dialog.StepDown();
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("6"));
    dialog.StepUp();
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("1"));
    dialog.StepDown();
    dialog.StepDown();
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("5"));
    // The arrow keys in the edit step as the buttons do; from 0 down is 6.
    dialog.RetryEdit()->clear();
    QTest::keyClicks(dialog.RetryEdit(), QStringLiteral("0"));
    QTest::keyClick(dialog.RetryEdit(), Qt::Key_Down);
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("6"));
    QTest::keyClick(dialog.RetryEdit(), Qt::Key_Up);
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("1"));
}

TEST_F(AdvanceSettings, TypedRetriesAreStoredByOk) {
    const struct {
        const char* typed;
        qlonglong stored;
    } cases[] = {{"7", 3}, {"0", 0}, {"6", 6}, {"4x", 4}, {" 2", 2}, {"abc", 0}, {"99999999", 3}, {"-2", 4294967294LL}};
    for (const auto& c : cases) {
        // A new empty file for each case, so every Stored value comes from this case's accept.
        MakeFile();
        CAdvanceSettingsDlg dialog(app_, path_);
        dialog.RetryEdit()->clear();
        QTest::keyClicks(dialog.RetryEdit(), QString::fromLatin1(c.typed));
        dialog.OneSectorButton()->setChecked(true);
        // Accepting writes both values, RS being 1 because the one-sector button was checked just
        // before.
        dialog.accept();
        EXPECT_EQ(Stored("RR").toLongLong(), c.stored) << c.typed;
        EXPECT_EQ(Stored("RS").toInt(), 1) << c.typed;
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

// The step starts from what was typed, not from the value loaded at opening: 4 becomes 5.
TEST_F(AdvanceSettings, SpinStepsFromTheTypedNumber) {
    MakeFile();
    CAdvanceSettingsDlg dialog(app_, path_);
    dialog.RetryEdit()->clear();
    QTest::keyClicks(dialog.RetryEdit(), QStringLiteral("4"));
    dialog.StepUp();
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("5"));
}

TEST_F(AdvanceSettings, DefaultStoresAtOnceEvenWhenCancelled) {
    MakeFile({{"RR", 5}, {"RS", 0}});
    CAdvanceSettingsDlg dialog(app_, path_);
    // Default sets 3 retries and one-sector reads, writes them to the file and app_ at once, and
    // the later reject does not undo that.
    dialog.ResetToDefault();
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("3"));
    EXPECT_TRUE(dialog.OneSectorButton()->isChecked());
    dialog.reject();
    EXPECT_EQ(Stored("RR").toInt(), 3);
    EXPECT_EQ(Stored("RS").toInt(), 1);
    EXPECT_EQ(app_.m_nReadRetries, 3u);
    EXPECT_EQ(app_.m_nReadMode, 1u);
}

TEST_F(AdvanceSettings, CancelStoresNothing) {
    MakeFile({{"RR", 5}, {"RS", 0}});
    CAdvanceSettingsDlg dialog(app_, path_);
    dialog.StepUp();
    dialog.OneSectorButton()->setChecked(true);
    // After changes to both controls, reject leaves the file's 5 and 0 as they were.
    dialog.reject();
    EXPECT_EQ(Stored("RR").toInt(), 5);
    EXPECT_EQ(Stored("RS").toInt(), 0);
}

TEST_F(AdvanceSettings, WithoutTheSettingsFileNothingIsWrittenOrShown) {
    // MakeFile is not called, so the file is absent and the retry edit shows 0.
    CAdvanceSettingsDlg dialog(app_, path_);
    EXPECT_EQ(dialog.RetryEdit()->text(), QStringLiteral("0"));
    dialog.ResetToDefault();
    dialog.accept();
    // The file is the installation's; the dialog never creates it.
    EXPECT_FALSE(QFile::exists(path_));
    // With no file to write, Default still sets app_'s retry count to 3.
    EXPECT_EQ(app_.m_nReadRetries, 3u);
}

TEST_F(AdvanceSettings, F1AsksForHelp) {
    MakeFile();
    CAdvanceSettingsDlg dialog(app_, path_);
    // The F1 key press is sent to the retry edit, and the dialog's helpRequested signal is
    // expected to fire once.
    QSignalSpy help(&dialog, &CAdvanceSettingsDlg::helpRequested);
    QTest::keyClick(dialog.RetryEdit(), Qt::Key_F1);
    EXPECT_EQ(help.count(), 1);
}

// Leading spaces and one sign are allowed and reading stops at the first non-digit. A sign not
// followed directly by a digit, as in "- 3", gives 0, as does an empty string.
TEST(LeadingNumber, ReadsAsAtoiDoes) {
    EXPECT_EQ(LeadingNumber(QStringLiteral("12abc")), 12);
    EXPECT_EQ(LeadingNumber(QStringLiteral("  -3")), -3);
    EXPECT_EQ(LeadingNumber(QStringLiteral("+5")), 5);
    EXPECT_EQ(LeadingNumber(QStringLiteral("abc")), 0);
    EXPECT_EQ(LeadingNumber(QString()), 0);
    EXPECT_EQ(LeadingNumber(QStringLiteral("- 3")), 0);
}

}  // namespace
}  // namespace tamsire
