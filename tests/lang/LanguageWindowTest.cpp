// The Language menu and the start-up language of the main window, and the
// help page it opens, with the settings file in a temporary folder.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>

#include "CommandIds.h"
#include "Languages.h"
#include "MainFrame.h"
#include "MessageLog.h"
#include "ProgressBar.h"
#include "QtText.h"
#include "ScanNameDlg.h"
#include "SelectDriveDlg.h"
#include "Settings.h"
#include "UrlRecorder.h"
#include "scan/Strings.h"
#include "support/Fixtures.h"
#include "views/CBrevanoTamsireView.h"

namespace tamsire {
namespace {

using namespace cmd;

// Each test gets an empty configuration folder, the build's language modules and a recorder for
// opened file URLs, and TearDown restores English.
class LanguageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config_.isValid());
        // Set before any settings path is computed, so the settings file the tests make and read
        // lies in the temporary folder.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        SetLanguageFolder(QStringLiteral(TAMSIRE_LANG_DIR));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "Record");
    }
    // The window goes first, then English is loaded back and the folder override cleared. The
    // language module is process-wide state that would otherwise carry into the next test.
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        frame_.reset();
        LoadLanguage(0);
        SetLanguageFolder(QString());
        qunsetenv("XDG_CONFIG_HOME");
    }
    // The installation's settings file, holding `values`.
    void MakeSettings(std::initializer_list<std::pair<const char*, QVariant>> values) {
        // The temporary folder starts empty, so the settings file's subfolder is made first.
        QDir().mkpath(QFileInfo(SettingsFilePath()).path());
        QFile file(SettingsFilePath());
        // The file is created even when values is empty, because a language choice is stored only
        // in a file that already exists.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        QSettings settings(SettingsFilePath(), QSettings::IniFormat);
        for (const auto& [name, value] : values) settings.setValue(QString::fromLatin1(name), value);
    }
    QVariant Stored(const char* name) const {
        return QSettings(SettingsFilePath(), QSettings::IniFormat).value(QString::fromLatin1(name));
    }
    // What main() does: the stored language, then the window.
    void Start() {
        // The same order as main(): the stored index, or 0 without one, is loaded before the
        // window is built, so the window's first labels are already in that language.
        app_.m_nLanguage = ReadLanguageSetting().value_or(0);
        LoadLanguage(app_.m_nLanguage);
        frame_ = std::make_unique<CMainFrame>(app_);
        frame_->SetPrompter([this](const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
            prompts_.push_back(text);
            return QMessageBox::Ok;
        });
        // A fixed size so column and pane widths are measured under the same layout in every test.
        frame_->resize(1100, 700);
        frame_->show();
    }
    void Choose(int command) {
        frame_->RefreshCommandStates();
        frame_->MenuAction(command)->trigger();
    }
    QString MenuTitle(int index) const { return frame_->menuBar()->actions().at(index)->text(); }
    QString LogColumn(int column) const { return frame_->MessageLog()->List()->headerItem()->text(column); }
    QString ListColumn(int column) const {
        return frame_->GetListView()->DetailsView()->model()->headerData(column, Qt::Horizontal).toString();
    }
    // Covers a menu title, an action label, a log header, a list header and the status pane, so a
    // text left untranslated back anywhere shows up.
    void ExpectEnglish() const {
        EXPECT_EQ(MenuTitle(0), QStringLiteral("&Drive"));
        EXPECT_EQ(frame_->MenuAction(kSelectDrive)->text(), QStringLiteral("&Select Logical Drive"));
        EXPECT_EQ(LogColumn(0), QStringLiteral("Activity"));
        EXPECT_EQ(ListColumn(2), QStringLiteral("Size"));
        EXPECT_EQ(frame_->ProgressPane()->ShownText(), QStringLiteral("For Help, press F1"));
    }

    QTemporaryDir config_;
    AppState app_;
    std::unique_ptr<CMainFrame> frame_;
    QStringList prompts_;
    test::UrlRecorder opened_;
};

TEST_F(LanguageWindow, SwitchRelabelsMenuToolBarColumnsAndPanesAndIsStored) {
    MakeSettings({});
    Start();
    ExpectEnglish();
    // German is index 2, stored under LANG and in app_.
    Choose(kLangGerman);
    EXPECT_EQ(app_.m_nLanguage, 2u);
    EXPECT_EQ(Stored("LANG").toInt(), 2);
    EXPECT_EQ(MenuTitle(0), QStringLiteral("&Laufwerk"));
    // The sixth menu-bar entry is Help.
    EXPECT_EQ(MenuTitle(5), QStringLiteral("&Hilfe"));
    EXPECT_EQ(frame_->MenuAction(kSelectDrive)->text(), QStringLiteral("Logisches Laufwerk &auswählen"));
    EXPECT_EQ(frame_->MenuAction(kSelectDrive)->statusTip(), QStringLiteral("Logisches Laufwerk auswählen"));
    // The accelerator still works and shows, from the shortcut.
    EXPECT_EQ(frame_->MenuAction(kSelectDrive)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(frame_->ToolAction(kStop)->toolTip(), QStringLiteral("Laufenden Vorgang abbrechen"));
    EXPECT_EQ(frame_->ToolBar()->windowTitle(), QStringLiteral("Symbolleiste"));
    EXPECT_EQ(LogColumn(0), QStringLiteral("Aktivität"));
    EXPECT_EQ(LogColumn(2), QStringLiteral("Status"));
    EXPECT_EQ(ListColumn(0), QStringLiteral("Name"));
    EXPECT_EQ(ListColumn(2), QStringLiteral("Größe"));
    EXPECT_EQ(ListColumn(3), QStringLiteral("Geändert am"));
    EXPECT_EQ(frame_->ProgressPane()->ShownText(), QStringLiteral("Drücken Sie F1, um Hilfe zu erhalten."));
    // The current language is grayed, the others are offered.
    frame_->RefreshCommandStates();
    EXPECT_FALSE(frame_->MenuAction(kLangGerman)->isEnabled());
    EXPECT_TRUE(frame_->MenuAction(kLangEnglish)->isEnabled());

    // Choosing English writes 0 and gives back every English text checked at the start.
    Choose(kLangEnglish);
    EXPECT_EQ(Stored("LANG").toInt(), 0);
    EXPECT_EQ(app_.m_nLanguage, 0u);
    ExpectEnglish();
}

TEST_F(LanguageWindow, TotalsFollowTheLanguageAndNewLogRowsAreWrittenInIt) {
    MakeSettings({});
    Start();
    ASSERT_TRUE(frame_->OpenDiskImage(QString::fromStdString(test::FixtureImage("fat16.img"))));
    // The totals text starts with a space. French keeps " Total " too, so the French check looks
    // for " Fichiers dans ".
    EXPECT_TRUE(frame_->TotalsText().startsWith(QStringLiteral(" Total ")));
    const int englishRows = frame_->MessageLog()->RowCount();
    Choose(kLangFrench);
    EXPECT_TRUE(frame_->TotalsText().startsWith(QStringLiteral(" Total ")));
    EXPECT_TRUE(frame_->TotalsText().contains(QStringLiteral(" Fichiers dans "))) << frame_->TotalsText().toStdString();
    Choose(kLangItalian);
    EXPECT_TRUE(frame_->TotalsText().startsWith(QStringLiteral(" Totale "))) << frame_->TotalsText().toStdString();
    // Rows already written keep their language; a new scan writes Italian.
    const auto rows = frame_->MessageLog()->Rows();
    // The first row was written in English: its first 14 characters are "Logical drive ".
    EXPECT_EQ(rows.front().activity.substr(0, 14), u"Logical drive ");
    app_.m_bScanSaved = 1;  // no question about saving the first scan
    ASSERT_TRUE(frame_->OpenDiskImage(QString::fromStdString(test::FixtureImage("fat16.img"))));
    const auto after = frame_->MessageLog()->Rows();
    // englishRows was counted before the language switches, so the rows of the second scan begin
    // at that index. This holds only while switching adds no rows.
    ASSERT_GT(after.size(), size_t(englishRows));
    EXPECT_TRUE(after[size_t(englishRows)].activity.starts_with(u"Unità logica "));
    bool italianTree = false;
    for (size_t i = size_t(englishRows); i < after.size(); ++i)
        italianTree |= after[i].activity == u"Creazione della struttura di cartelle";
    EXPECT_TRUE(italianTree);
}

TEST_F(LanguageWindow, StartsInTheStoredLanguage) {
    MakeSettings({{"LANG", 3}});
    Start();
    EXPECT_EQ(app_.m_nLanguage, 3u);
    EXPECT_EQ(MenuTitle(0), QStringLiteral("&Unidad"));
    EXPECT_EQ(LogColumn(1), QStringLiteral("Texto"));
    EXPECT_EQ(ListColumn(1), QStringLiteral("Tipo"));
    // The window title is the same in Spanish as in English.
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("Brevano Tamsire Zediduz Orod Odoridod 1.0"));
}

// Index 7 has no module, so the window stays English but keeps 7. The Help command then opens the
// stored Path itself, here a folder, rather than a page in it.
TEST_F(LanguageWindow, LanguageSevenStartsInEnglishAndHelpOpensThePathAlone) {
    MakeSettings({{"LANG", 7}, {"Path", config_.path()}});
    Start();
    EXPECT_EQ(app_.m_nLanguage, 7u);
    ExpectEnglish();
    // No language is the current one, so all five are offered.
    frame_->RefreshCommandStates();
    // This loop assumes the five language command ids run consecutively from kLangEnglish to
    // kLangItalian.
    for (int id = kLangEnglish; id <= kLangItalian; ++id) EXPECT_TRUE(frame_->MenuAction(id)->isEnabled()) << id;
    Choose(kHelpTopics);
    ASSERT_EQ(opened_.urls.size(), 1);
    EXPECT_EQ(opened_.urls.front().toLocalFile(), config_.path());
}

TEST_F(LanguageWindow, MissingModuleKeepsEnglishTextsAndTheChosenIndex) {
    MakeSettings({{"LANG", 2}});
    Start();
    EXPECT_EQ(MenuTitle(0), QStringLiteral("&Laufwerk"));
    QTemporaryDir empty;
    // The folder is emptied after German was loaded, so the French module is missing when French
    // is chosen.
    SetLanguageFolder(empty.path());
    // The index and the stored value still change to French. The texts fall back to English, not
    // German, and French is the one grayed.
    Choose(kLangFrench);
    EXPECT_EQ(app_.m_nLanguage, 1u);
    EXPECT_EQ(Stored("LANG").toInt(), 1);
    ExpectEnglish();
    frame_->RefreshCommandStates();
    EXPECT_FALSE(frame_->MenuAction(kLangFrench)->isEnabled());
    EXPECT_TRUE(frame_->MenuAction(kLangGerman)->isEnabled());
}

// The module is missing from the start. The window is English, but Help still takes the German
// page name from index 2 inside the stored Path.
TEST_F(LanguageWindow, MissingModuleAtStartKeepsEnglishAndPicksThatLanguagesHelp) {
    QTemporaryDir empty;
    SetLanguageFolder(empty.path());
    MakeSettings({{"LANG", 2}, {"Path", QStringLiteral(TAMSIRE_HELP_DIR)}});
    Start();
    EXPECT_EQ(app_.m_nLanguage, 2u);
    ExpectEnglish();
    Choose(kHelpTopics);
    ASSERT_EQ(opened_.urls.size(), 1);
    EXPECT_TRUE(opened_.urls.front().toLocalFile().endsWith(QStringLiteral("/Brevano Tamsire Zediduz Orod Odoridod_GER.html")));
}

// With no settings file, the switch to Spanish changes the texts but stores nothing and creates no
// file. Help, with no Path to use, opens nothing and reports the missing page in Spanish, naming
// the Spanish page.
TEST_F(LanguageWindow, WithoutTheSettingsFileNothingIsStoredAndHelpSaysThePageIsMissing) {
    Start();
    Choose(kLangSpanish);
    EXPECT_EQ(MenuTitle(0), QStringLiteral("&Unidad"));
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
    Choose(kHelpTopics);
    EXPECT_TRUE(opened_.urls.isEmpty());
    ASSERT_EQ(prompts_.size(), 1);
    EXPECT_TRUE(prompts_.front().startsWith(QStringLiteral("No se encuentra la página de ayuda:")));
    EXPECT_TRUE(prompts_.front().endsWith(QStringLiteral("/Brevano Tamsire Zediduz Orod Odoridod_SPN.html")));
}

TEST_F(LanguageWindow, LongerWordsWidenTheTypeColumnAndTheTotalsPane) {
    MakeSettings({});
    Start();
    ASSERT_TRUE(frame_->OpenDiskImage(QString::fromStdString(test::FixtureImage("fat16.img"))));
    QHeaderView* header = frame_->GetListView()->DetailsView()->horizontalHeader();
    auto* totals = frame_->findChild<QLabel*>(QStringLiteral("totalsPane"));
    ASSERT_NE(totals, nullptr);
    // For each language, the second column must be wider than each of the two strings measured in
    // the list's own font, and the totals label at least as wide as its text.
    for (int language : {kLangFrench, kLangGerman, kLangSpanish, kLangItalian}) {
        Choose(language);
        // Lets the relayout after the switch finish before widths are read.
        QApplication::processEvents();
        const QFontMetrics cells(frame_->GetListView()->DetailsView()->font());
        for (uint32_t id : {61335u, 61336u})
            EXPECT_GT(header->sectionSize(1), cells.horizontalAdvance(Q(LoadString(id)))) << language;
        EXPECT_GE(totals->width(), totals->fontMetrics().horizontalAdvance(totals->text())) << language;
    }
}

TEST_F(LanguageWindow, QtsOwnButtonsAndFileDialogFollowTheLanguage) {
    // Qt's own words come from Debian's qt6-translations-l10n.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm")))
        GTEST_SKIP() << "Qt's translations are not installed";
    const struct {
        int command;
        const char* yes;
        const char* cancel;
    } cases[] = {{kLangFrench, "&Oui", "Annuler"},
                 {kLangGerman, "&Ja", "Abbrechen"},
                 {kLangSpanish, "&Sí", "Cancelar"},
                 {kLangItalian, "&Sì", "Annulla"},
                 {kLangEnglish, "&Yes", "Cancel"}};
    MakeSettings({});
    Start();
    for (const auto& c : cases) {
        Choose(c.command);
        // A new box and file dialog each time, so their texts are made under the translation in
        // force after this switch.
        QMessageBox box(QMessageBox::Question, QString(), QString(),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes));
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel));
        QFileDialog dialog;
        // The Qt widget dialog, not the platform's, is the one that has a lookInLabel child.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        // Only English is compared exactly; the other languages only have to differ from it.
        if (c.command == kLangEnglish) EXPECT_EQ(lookIn->text(), QStringLiteral("Look in:"));
        else EXPECT_NE(lookIn->text(), QStringLiteral("Look in:")) << c.yes;
    }
}

// A plain test with no fixture: each dialog must turn F1 into its helpRequested signal.
TEST(DialogHelpKey, F1InTheDriveAndFileNameDialogsAsksForHelp) {
    CSelectDriveDlg drives({});
    CScanNameDlg name(QStringLiteral("/tmp/a.DAT"), QStringLiteral("/tmp/b"));
    QSignalSpy driveHelp(&drives, &CSelectDriveDlg::helpRequested);
    QSignalSpy nameHelp(&name, &CScanNameDlg::helpRequested);
    for (QDialog* dialog : {static_cast<QDialog*>(&drives), static_cast<QDialog*>(&name)}) {
        dialog->show();
        // The dialog is made active and waited for, so the key press reaches a real focus widget.
        // The dialog itself takes the key when nothing has focus.
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_F1);
        // Hidden before the next dialog is shown, so only one is active at a time.
        dialog->hide();
    }
    EXPECT_EQ(driveHelp.count(), 1);
    EXPECT_EQ(nameHelp.count(), 1);
}

}  // namespace
}  // namespace tamsire
