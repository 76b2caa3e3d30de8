// Runs from PREFIX/bin of a fresh installation (install-into-prefix.sh puts
// it there) with XDG_CONFIG_HOME pointing at an empty folder: the window's
// code finds the installed language modules and help pages with no settings
// file naming them, and keeps the chosen language across a restart.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <memory>

#include "CommandIds.h"
#include "Languages.h"
#include "MainFrame.h"
#include "Settings.h"
#include "UrlRecorder.h"

namespace tamsire {
namespace {

using namespace cmd;

// Drives a CMainFrame the way main() does, with every message box replaced by a prompter that
// records its text and every opened file URL recorded instead of shown.
class InstalledWindow : public ::testing::Test {
protected:
    // QDesktopServices::openUrl for file URLs now calls opened_'s Record slot instead of starting
    // a viewer, so the help page the window opens can be checked.
    void SetUp() override { QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "Record"); }
    // The handler points at opened_, a fixture member, so it is removed here, before the fixture
    // is destroyed.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // What main() does at start.
    void Start() {
        // A failed ASSERT here leaves only Start(); the calling test goes on with frame_ still
        // null.
        ASSERT_TRUE(CreateSettingsOnFirstStart());
        // With no stored language the window starts with index 0, English.
        app_.m_nLanguage = ReadLanguageSetting().value_or(0);
        LoadLanguage(app_.m_nLanguage);
        frame_ = std::make_unique<CMainFrame>(app_);
        // Answering Ok without showing anything keeps a missing-page message from blocking the
        // test, while prompts_ keeps its text for the failure output.
        frame_->SetPrompter([this](const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
            prompts_.push_back(text);
            return QMessageBox::Ok;
        });
        frame_->show();
    }
    void Choose(int command) {
        // Command states are recomputed from the current language first, as opening the menu would
        // do, before the action fires.
        frame_->RefreshCommandStates();
        frame_->MenuAction(command)->trigger();
    }
    QString MenuTitle(int index) const { return frame_->menuBar()->actions().at(index)->text(); }

    AppState app_;
    std::unique_ptr<CMainFrame> frame_;
    QStringList prompts_;
    test::UrlRecorder opened_;
};

TEST_F(InstalledWindow, FirstStartFindsHelpInEveryLanguageAndStoresTheChoice) {
    // The expected data folder is found from the binary's own place: for PREFIX/bin it is
    // PREFIX/share/brevano-tamsire, with cleanPath removing the "..".
    const QString share = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/brevano-tamsire"));
    EXPECT_EQ(LanguageFolder(), share + QStringLiteral("/lang"));
    Start();
    EXPECT_EQ(app_.m_nLanguage, 0u);
    const struct {
        int command;
        const char* suffix;
        const char* driveMenu;
    } languages[] = {{kLangFrench, "_FRN", "&Lecteur"},
                     {kLangGerman, "_GER", "&Laufwerk"},
                     {kLangSpanish, "_SPN", "&Unidad"},
                     {kLangItalian, "_ITA", "&Unità"},
                     {kLangEnglish, "_ENG", "&Drive"}};
    // English comes last, so every switch, including the one back to English, is checked by its
    // Drive menu title and by its help page.
    for (const auto& language : languages) {
        Choose(language.command);
        EXPECT_EQ(MenuTitle(0), QString::fromUtf8(language.driveMenu)) << language.suffix;
        // Cleared before each Help command, so a size of 1 means this language opened exactly one
        // page.
        opened_.urls.clear();
        Choose(kHelpTopics);
        // On failure the recorded prompts are printed, since a missing help page would appear
        // there instead of as a URL.
        ASSERT_EQ(opened_.urls.size(), 1) << language.suffix << " " << prompts_.join(QLatin1Char('\n')).toStdString();
        const QString page = opened_.urls.front().toLocalFile();
        EXPECT_EQ(page, share + QStringLiteral("/help/Brevano Tamsire Zediduz Orod Odoridod%1.html")
                                    .arg(QLatin1String(language.suffix)));
        EXPECT_TRUE(QFileInfo::exists(page)) << page.toStdString();
    }
    EXPECT_TRUE(prompts_.isEmpty());
    // Leaves German stored in the settings file. RestartKeepsTheChosenLanguage, which follows in
    // this process, expects to find it there, so the two tests depend on their order.
    Choose(kLangGerman);
}

TEST_F(InstalledWindow, RestartKeepsTheChosenLanguage) {
    Start();
    // Index 2 is German, chosen at the end of the previous test.
    EXPECT_EQ(app_.m_nLanguage, 2u);
    EXPECT_EQ(MenuTitle(0), QStringLiteral("&Laufwerk"));
    Choose(kHelpTopics);
    ASSERT_EQ(opened_.urls.size(), 1);
    EXPECT_TRUE(opened_.urls.front().toLocalFile().endsWith(QStringLiteral("_GER.html")));
}

}  // namespace
}  // namespace tamsire

int main(int argc, char** argv) {
    // Runs without a display unless the caller has chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argv, so QApplication sees only the
    // rest.
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(icons);
    return RUN_ALL_TESTS();
}
