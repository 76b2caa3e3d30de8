// The drive dialog against a mocked UDisks2 on a private system bus (run
// through with-udisks-mock.sh, as a normal user): the mocked devices are
// listed with label, mount point and model, plugging a stick in and out
// shows in the open dialog, and a scan reads through the descriptor the
// mock hands over, since the image behind it is closed to this user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "MainFrame.h"
#include "MessageLog.h"
#include "SelectDriveDlg.h"
#include "drives/UDisksDrives.h"

namespace tamsire {
namespace {

QStringList Opens() {
    QFile log(qEnvironmentVariable("TAMSIRE_MOCK_OPENS"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void CallMock(const char* method) {
    const QDBusMessage reply = QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.UDisks2"), QStringLiteral("/org/tamsire/Mock"),
        QStringLiteral("org.tamsire.Mock"), QLatin1String(method)));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

QStringList Column(QTreeWidget* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row) texts << list->topLevelItem(row)->text(column);
    return texts;
}

class UDisksWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS")) << "run through with-udisks-mock.sh";
        frame_ = std::make_unique<CMainFrame>(app_);
        frame_->SetPrompter([this](const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
            prompts_.push_back(text);
            return QMessageBox::No;
        });
        frame_->show();
    }
    // Opens Select Logical Drive; `inDialog` runs while it is shown, then
    // the row of `device` is chosen with OK.
    void SelectDrive(const QString& device, const std::function<void(CSelectDriveDlg&)>& inDialog = {}) {
        bool seen = false;
        QTimer::singleShot(0, frame_.get(), [&] {
            auto* dialog = qobject_cast<CSelectDriveDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            if (inDialog) inDialog(*dialog);
            const auto rows = dialog->List()->findItems(device, Qt::MatchExactly, 0);
            if (rows.size() == 1) dialog->List()->setCurrentItem(rows.front());
            dialog->accept();
        });
        frame_->OnSelectDrive();
        EXPECT_TRUE(seen);
    }

    AppState app_;
    std::unique_ptr<CMainFrame> frame_;
    QStringList prompts_;
};

TEST_F(UDisksWindow, ListsTheMockedDevicesFollowsHotPlugAndScansThroughTheDescriptor) {
    // The image behind the descriptor is not readable by this user.
    ASSERT_TRUE(frame_->Udisks()->Refresh());
    SelectDrive(QStringLiteral("/dev/sdx1"), [](CSelectDriveDlg& dialog) {
        QTreeWidget* list = dialog.List();
        // The disk with a table and the optical drive are not offered.
        EXPECT_EQ(Column(list, 0), QStringList({"/dev/sdx1", "/dev/sdx2", "/dev/sdx3"}));
        EXPECT_EQ(Column(list, 1), QStringList({"FAT16", "NTFS", "FAT16"}));
        EXPECT_EQ(Column(list, 2), QStringList({"REMOVABLE", "REMOVABLE", "REMOVABLE"}));
        EXPECT_EQ(Column(list, 3).at(1), QStringLiteral("3.000 GB"));
        EXPECT_EQ(Column(list, 4), QStringList({"HOLIDAY", "Backup", "OLD"}));
        EXPECT_EQ(Column(list, 5), QStringList({"/media/user/HOLIDAY", "", ""}));
        EXPECT_EQ(Column(list, 6).at(0), QStringLiteral("Kingston DataTraveler 3.0"));
        EXPECT_EQ(list->headerItem()->text(6), QStringLiteral("Model"));

        list->setCurrentItem(list->topLevelItem(1));
        CallMock("Plug");
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 4; }, 5000));
        EXPECT_EQ(Column(list, 0).at(3), QStringLiteral("/dev/sdy1"));
        EXPECT_EQ(Column(list, 6).at(3), QStringLiteral("SanDisk Cruzer Blade"));
        // The chosen row stays chosen while the list changes under it.
        EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("/dev/sdx2"));
        CallMock("Unplug");
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 3; }, 5000));
    });
    EXPECT_TRUE(prompts_.isEmpty()) << prompts_.join(QLatin1Char('\n')).toStdString();
    const size_t expected = qEnvironmentVariable("TAMSIRE_MOCK_ENTRIES").toULong();
    ASSERT_GT(expected, 1u);
    EXPECT_EQ(frame_->Entries().Size(), expected);
    EXPECT_TRUE(app_.m_bScanPresent);
    EXPECT_EQ(Opens(), QStringList({"OpenDevice /dev/sdx1 r"}));
    EXPECT_EQ(frame_->MessageLog()->Rows().front().activity, u"Logical drive /dev/sdx1 selected");

    // A second scan of the same device does not ask the system again.
    frame_->Entries().Clear();
    SelectDrive(QStringLiteral("/dev/sdx1"));
    EXPECT_EQ(frame_->Entries().Size(), expected);
    EXPECT_EQ(Opens().size(), 1);
}

TEST_F(UDisksWindow, RefusedAuthorisationNamesTheDeviceTheReasonAndWhatToDo) {
    SelectDrive(QStringLiteral("/dev/sdx2"));
    ASSERT_EQ(prompts_.size(), 1);
    const QString text = prompts_.front();
    EXPECT_TRUE(text.contains(QStringLiteral("/dev/sdx2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Not authorized"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sudo tamsire scan /dev/sdx2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"disk\" group"))) << text.toStdString();
    EXPECT_FALSE(app_.m_bScanPresent);
    EXPECT_EQ(frame_->Entries().Size(), 0u);
}

TEST_F(UDisksWindow, AnOlderDaemonHandsTheDeviceOverForBackup) {
    SelectDrive(QStringLiteral("/dev/sdx3"));
    EXPECT_TRUE(prompts_.isEmpty()) << prompts_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(frame_->Entries().Size(), qEnvironmentVariable("TAMSIRE_MOCK_ENTRIES").toULong());
    EXPECT_TRUE(Opens().contains(QStringLiteral("OpenForBackup /dev/sdx3 r")));
}

}  // namespace
}  // namespace tamsire

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(icons);
    return RUN_ALL_TESTS();
}
