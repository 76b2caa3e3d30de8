// brevano-tamsire: the desktop window. With a path argument it scans that
// disk image at once, or opens it as scan information when it ends in .DAT.

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "Languages.h"
#include "MainFrame.h"
#include "Settings.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevano Tamsire Zediduz Orod Odoridod"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    Q_INIT_RESOURCE(icons);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Finds deleted and lost files and folders on FAT and NTFS volumes."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("SOURCE"),
                                 QStringLiteral("A disk or volume image to scan, or a .DAT scan information file"));
    QCommandLineOption partition(QStringLiteral("partition"),
                                 QStringLiteral("Partition N of a whole-disk image (numbered as fdisk does)"),
                                 QStringLiteral("N"));
    parser.addOption(partition);
    parser.process(qapp);

    // The first start makes the settings file, so the language chosen later lasts.
    tamsire::CreateSettingsOnFirstStart();
    tamsire::AppState app;
    // A missing settings file or value starts in English.
    app.m_nLanguage = tamsire::ReadLanguageSetting().value_or(0);
    // 1-4 load their module; any other value, or a module that is missing,
    // keeps English while the index stays as stored.
    tamsire::LoadLanguage(app.m_nLanguage);

    tamsire::CMainFrame frame(app);
    frame.showMaximized();
    frame.setWindowTitle(tamsire::CMainFrame::WindowTitle());

    const QStringList args = parser.positionalArguments();
    if (!args.isEmpty()) {
        const QString source = args.front();
        std::optional<int> number;
        if (parser.isSet(partition)) number = parser.value(partition).toInt();
        QTimer::singleShot(0, &frame, [&frame, source, number] {
            if (source.endsWith(QStringLiteral(".DAT"), Qt::CaseInsensitive)) frame.OpenScanInfoFile(source);
            else frame.OpenDiskImage(source, number);
        });
    }
    return qapp.exec();
}
