#pragma once
// The machine's volumes as UDisks2 knows them, over the D-Bus system bus:
// every partition (and whole disk with a file system but no partition
// table) with label, size, file system, mount point and drive model. The
// list follows drives being plugged in and out. A device is read through a
// read-only descriptor UDisks2 hands over after polkit's consent, so the
// window never needs to run as root.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>
#include <string>
#include <vector>

#include "drives/DriveList.h"
#include "drives/FileDescriptor.h"

class QDBusMessage;

namespace tamsire {

class UDisksDrives : public QObject {
    Q_OBJECT
public:
    explicit UDisksDrives(QObject* parent = nullptr);
    ~UDisksDrives() override;

    // Reads the objects again. False when UDisks2 does not answer on the
    // system bus (a server or a container without it): then the sysfs list
    // of DriveList.h is all there is.
    bool Refresh();
    bool Available() const { return available_; }
    // The offered volumes of the last refresh, sorted by device path.
    const std::vector<DriveListEntry>& Drives() const { return drives_; }

    struct Opened {
        int descriptor = -1;  // kept open by this object; -1 on failure
        bool refused = false; // polkit said no (or the user dismissed it)
        QString error;        // UDisks2's own words when it failed
    };
    // A read-only descriptor of the block object `object`: Block.OpenDevice
    // with mode "r", or Block.OpenForBackup where the daemon is older. The
    // system asks the user once per device; the descriptor is kept for the
    // rest of the session and given again on the next request.
    Opened OpenForReading(const std::string& object);

signals:
    // A drive came or went; Drives() holds the new list.
    void drivesChanged();

private slots:
    void OnInterfacesChanged(const QDBusMessage& message);

private:
    bool available_ = false;
    bool watching_ = false;
    std::vector<DriveListEntry> drives_;
    // Per block object, the index of its descriptor in `held_`. Descriptors
    // are never closed before the end: a volume row may still read through
    // one after its device is gone, and a reused number would read another file.
    std::map<std::string, size_t> descriptorOf_;
    std::vector<FileDescriptor> held_;
};

// Turns GetManagedObjects' answer into the offered drives (tests feed it
// directly). `objects` maps object paths to interface names to properties.
using UDisksInterfaces = std::map<QString, QVariantMap>;
std::vector<DriveListEntry> DrivesFromObjects(const std::map<QString, UDisksInterfaces>& objects);

}  // namespace tamsire
