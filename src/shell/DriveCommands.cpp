// The commands that pick what to scan: a drive from the Select Logical
// Drive dialog (through UDisks2 when it runs) or a disk image file.

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "MainFrame.h"
#include "PartitionDlg.h"
#include "QtText.h"
#include "SelectDriveDlg.h"
#include "drives/DriveList.h"
#include "drives/PartitionTable.h"
#include "drives/UDisksDrives.h"
#include "scan/SectorReader.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"
#include "scan/VolumeProbe.h"
#include "sources/Sources.h"

namespace tamsire {

namespace {

std::string StdPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

bool CMainFrame::ConfirmCanRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    const int error = errno;
    QString text = Q(FillText(LoadString(ids::kCannotOpenForReading),
                              {U(QFile::decodeName(path.c_str())), U(QString::fromLocal8Bit(std::strerror(error)))}));
    if (error == EACCES || error == EPERM) text += QStringLiteral("\n\n") + Q(LoadString(ids::kNeedReadPermission));
    Ask(text, QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

void CMainFrame::OnSelectDrive() {
    if (ProcessRunning() || App().m_bBusy) return;
    // UDisks2 knows the drives and hands them over with the user's consent;
    // without it (a server, a container) sysfs still lists them.
    const bool viaUdisks = udisks_->Refresh();
    std::vector<DriveListEntry> drives = viaUdisks ? udisks_->Drives() : EnumerateDrives();
    if (drives.empty()) Ask(Q(LoadString(ids::kNoValidDrive)), QMessageBox::Ok, QMessageBox::NoIcon);
    CSelectDriveDlg dialog(std::move(drives), this);
    connect(&dialog, &CSelectDriveDlg::helpRequested, this, &CMainFrame::OnHelp);
    // Drives plugged in or out while the dialog is open show up in it.
    if (viaUdisks)
        connect(udisks_, &UDisksDrives::drivesChanged, &dialog, [this, &dialog] { dialog.SetDrives(udisks_->Drives()); });
    if (dialog.exec() != QDialog::Accepted) return;
    const auto chosen = dialog.Chosen();
    // No row selected: no scan, and the previous scan stays as it was.
    if (!chosen) return;
    ScanSource source;
    source.rootText = chosen->name;
    source.typeText = chosen->typeText;
    source.sizeText = chosen->sizeText;
    source.fileSystem = chosen->fileSystem;
    source.volume = VolumeSource{chosen->name, 0, 0};
    source.totalSectors = chosen->totalSectors;
    source.rowIndex = dialog.SelectedIndex();
    if (!chosen->udisksObject.empty()) {
        const UDisksDrives::Opened opened = udisks_->OpenForReading(chosen->udisksObject);
        if (opened.descriptor < 0) {
            const QString device = QString::fromStdString(chosen->name);
            QString text = Q(FillText(LoadString(ids::kOpenRefused), {U(device), U(opened.error)}));
            text += QStringLiteral("\n\n") + Q(FillText(LoadString(ids::kOpenRefusedHelp), {U(device)}));
            Ask(text, QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
        source.descriptor = opened.descriptor;
    }
    ScanVolume(source);
}

void CMainFrame::OnOpenDiskImage() {
    if (ProcessRunning() || App().m_bBusy) return;
    const QString path = ChooseFile(FileDialogKind::OpenImage);
    if (!path.isEmpty()) OpenDiskImage(path);
}

bool CMainFrame::OpenDiskImage(const QString& path, std::optional<int> partition) {
    if (ProcessRunning() || App().m_bBusy) return false;
    const std::string file = StdPath(path);
    if (!ConfirmCanRead(file)) return false;

    // Opened once here, so that a container that cannot be read (damaged,
    // encrypted, missing its parent image) says so before anything starts.
    SourceError why;
    const std::unique_ptr<ByteSource> disk = OpenSource(file, why);
    if (!disk) {
        Ask(Q(SourceErrorText(file, why)), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    ScanSource source;
    source.typeText = disk->Kind();
    const std::vector<PartitionEntry> partitions =
        IsVolumeImage(*disk) ? std::vector<PartitionEntry>{} : ReadPartitionTableOf(*disk);
    if (!partitions.empty()) {
        int index = -1;
        if (partition) {
            for (size_t i = 0; i < partitions.size(); ++i)
                if (partitions[i].number == *partition) index = int(i);
            if (index < 0) {
                Ask(Q(FillText(LoadString(ids::kNoSuchPartition), {U(path), U(QString::number(*partition))})),
                    QMessageBox::Ok, QMessageBox::Warning);
                return false;
            }
        } else {
            std::vector<std::string> fileSystems;
            for (const PartitionEntry& p : partitions) fileSystems.push_back(ProbeFileSystemAt(*disk, p.byteOffset));
            CPartitionDlg dialog(path, partitions, fileSystems, this);
            if (dialog.exec() != QDialog::Accepted) return false;
            index = dialog.SelectedIndex();
            if (index < 0) return false;
        }
        const PartitionEntry& p = partitions[size_t(index)];
        source.rootText = file + " partition " + std::to_string(p.number);
        source.volume = VolumeSource{file, p.byteOffset, p.byteLength};
        source.totalSectors = p.byteLength / kSectorSize;
        source.sizeText = FormatDriveSize(p.byteLength);
        return ScanVolume(source);
    }
    if (partition) {
        Ask(Q(FillText(LoadString(ids::kNoPartitionTable), {U(path)})), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    const uint64_t bytes = disk->Size();  // block devices and containers too, not only files
    source.rootText = file;
    source.volume = VolumeSource{file, 0, 0};
    source.totalSectors = bytes / kSectorSize;
    source.sizeText = FormatDriveSize(bytes);
    return ScanVolume(source);
}

}  // namespace tamsire
