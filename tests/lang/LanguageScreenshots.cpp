// Not a test: saves pictures of the main window, its longest menus and its
// dialogs in each of the five languages, to look for cut or overlapping
// texts. Usage: lang_screenshots [FOLDER] (default /tmp).
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "CAdvanceSettingsDlg.h"
#include "LanguageSwitch.h"
#include "Languages.h"
#include "MainFrame.h"
#include "browse/Clock.h"
#include "support/Fixtures.h"
#include "views/CAddFileFilterDialog.h"
#include "views/CFileMaskDialog.h"
#include "views/CFindDialog.h"
#include "views/CLeftView.h"

using namespace tamsire;

namespace {

// adjustSize gives a widget that was never shown its size hint before the grab, so the picture
// shows its laid-out size rather than a default one.
QPixmap Grab(QWidget& widget) {
    widget.adjustSize();
    return widget.grab();
}

// The menus and dialogs of one language side by side on one sheet.
bool SaveSheet(const QList<QPixmap>& pieces, const QString& path) {
    // The sheet has a gap on the left, after each piece, and above and below the tallest piece.
    // For pieces 100 and 200 wide, the width is 12 + 112 + 212 = 336.
    constexpr int kGap = 12;
    int width = kGap, height = 0;
    for (const QPixmap& p : pieces) {
        width += p.width() + kGap;
        height = std::max(height, p.height());
    }
    QPixmap sheet(width, height + 2 * kGap);
    sheet.fill(Qt::darkGray);
    QPainter painter(&sheet);
    int x = kGap;
    for (const QPixmap& p : pieces) {
        painter.drawPixmap(x, kGap, p);
        x += p.width() + kGap;
    }
    // Painting ends before the save, so the pixmap holds every piece when it is written.
    painter.end();
    const bool ok = sheet.save(path);
    // One line per sheet, saved or FAILED, so a bad folder shows in the output.
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    Q_INIT_RESOURCE(icons);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    // Modules are read from the build's language folder given at compile time.
    SetLanguageFolder(QStringLiteral(TAMSIRE_LANG_DIR));

    AppState app;
    CMainFrame frame(app);
    // Any question raised while the image opens is answered No without a dialog.
    frame.SetPrompter([](const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) { return QMessageBox::No; });
    frame.resize(1280, 800);
    frame.show();
    // A disk image is opened so the tree, list and log hold texts to look at. If it fails, the
    // program stops with status 1.
    if (!frame.OpenDiskImage(QString::fromStdString(test::FixtureImage("fat16.img")))) return 1;
    frame.GetTreeView()->expandAll();

    // Indexed by language number in the same order as the language files, English first. Every
    // index below kLanguageCount needs an entry here.
    static const char* const kCodes[] = {"ENG", "FRN", "GER", "SPN", "ITA"};
    bool ok = true;
    for (uint32_t language = 0; language < kLanguageCount; ++language) {
        // The settings file is left alone: the switch has nowhere to store.
        SwitchLanguage(frame, app, language, QStringLiteral("/nonexistent/settings.conf"));
        // Lets the relabelling and any layout changes take effect before the window is grabbed.
        QApplication::processEvents();
        const QString stem = folder + QStringLiteral("/tamsire-") + QLatin1String(kCodes[language]);
        ok &= frame.grab().save(stem + QStringLiteral("-window.png"));
        QList<QPixmap> menus, dialogs;
        for (QAction* popup : frame.menuBar()->actions()) {
            QMenu* menu = popup->menu();
            // Popping a menu up makes it lay out its items in the current language. It is hidden
            // again after the grab, before the next one.
            menu->popup(QPoint(0, 0));
            QApplication::processEvents();
            menus.push_back(Grab(*menu));
            menu->hide();
        }
        // The settings path does not exist, so the dialog shows 0 retries and writes nothing.
        CAdvanceSettingsDlg settings(app, QStringLiteral("/nonexistent/settings.conf"), &frame);
        dialogs.push_back(Grab(settings));
        SystemClock clock;
        // The callback does nothing; the dialog is only pictured.
        CFileMaskDialog mask(clock, [](const QString&) {}, &frame);
        dialogs.push_back(Grab(mask));
        CFindDialog find(&frame);
        dialogs.push_back(Grab(find));
        FileFilter filter;
        CAddFileFilterDialog filterDialog(filter, &frame);
        dialogs.push_back(Grab(filterDialog));
        ok &= SaveSheet(menus, stem + QStringLiteral("-menus.png"));
        ok &= SaveSheet(dialogs, stem + QStringLiteral("-dialogs.png"));
    }
    // Exit status 1 if any picture or sheet failed to save.
    return ok ? 0 : 1;
}
