/*
 * Lists the block devices that the UDisks2 daemon manages and opens them read-only through it,
 * over the system D-Bus. Refresh fetches every managed object with GetManagedObjects, copies the
 * Qt maps into a std::map and passes them to DrivesFromObjects, which filters the objects and
 * sorts them into DriveListEntry rows. The first Refresh also subscribes to InterfacesAdded and
 * InterfacesRemoved, so OnInterfacesChanged runs Refresh again and emits drivesChanged.
 * OpenForReading asks the daemon for a descriptor on one block object and keeps it only when it is
 * read-only. It then duplicates it into held_ and records its index in descriptorOf_, so a later
 * open of the same object reuses it. The constructor registers the map types, which the qdbus_cast
 * in Refresh needs.
 */
#include "UDisksDrives.h"

#include <fcntl.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QMap>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tamsire {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kPartition = QStringLiteral("org.freedesktop.UDisks2.Partition");
const QString kPartitionTable = QStringLiteral("org.freedesktop.UDisks2.PartitionTable");
// Asking polkit may mean a password dialog: give the user time to answer.
constexpr int kOpenTimeoutMs = 5 * 60 * 1000;
constexpr int kListTimeoutMs = 5000;

using InterfaceMap = QMap<QString, QVariantMap>;
using ObjectMap = QMap<QDBusObjectPath, InterfaceMap>;

// The static initialiser registers the types once per process, however many UDisksDrives objects
// are built.
void RegisterTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ObjectMap>();
        return true;
    }();
    (void)done;
}

// Byte strings of UDisks2 ('ay') end in a zero byte.
std::string ByteString(const QVariant& value) {
    QByteArray bytes = value.toByteArray();
    // A property may arrive as a plain byte array or still wrapped in a QDBusArgument. The cast
    // unwraps the second case and replaces the first conversion. Every trailing zero is chopped,
    // so "/dev/sdb1\0" becomes "/dev/sdb1".
    if (value.canConvert<QDBusArgument>()) bytes = qdbus_cast<QByteArray>(value);
    while (!bytes.isEmpty() && bytes.back() == '\0') bytes.chop(1);
    return bytes.toStdString();
}

std::vector<std::string> ByteStrings(const QVariant& value) {
    std::vector<std::string> out;
    QList<QByteArray> list;
    // MountPoints is a list of byte strings ('aay'), taken from either form. A missing value gives
    // an empty vector, and each entry is trimmed like ByteString.
    if (value.canConvert<QDBusArgument>()) list = qdbus_cast<QList<QByteArray>>(value);
    else list = value.value<QList<QByteArray>>();
    for (QByteArray bytes : list) {
        while (!bytes.isEmpty() && bytes.back() == '\0') bytes.chop(1);
        out.push_back(bytes.toStdString());
    }
    return out;
}

QString ObjectPath(const QVariant& value) {
    // A Drive value that is not an object path falls back to its string form. A path that names no
    // object leaves the row FIXED and without a model.
    if (value.canConvert<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    return value.toString();
}

QString Trimmed(const QVariant& value) { return value.toString().trimmed(); }

}  // namespace

std::vector<DriveListEntry> DrivesFromObjects(const std::map<QString, UDisksInterfaces>& objects) {
    std::vector<DriveListEntry> drives;
    // Objects are visited in path order, but the rows are sorted by device name at the end.
    for (const auto& [path, interfaces] : objects) {
        const auto block = interfaces.find(kBlock);
        if (block == interfaces.end()) continue;
        const QVariantMap& b = block->second;
        const uint64_t bytes = b.value(QStringLiteral("Size")).toULongLong();
        // Zero-sized devices and those UDisks2 hints to hide are dropped before any field is read.
        if (bytes == 0 || b.value(QStringLiteral("HintIgnore")).toBool()) continue;
        const bool partition = interfaces.count(kPartition) != 0;
        // A disk with a partition table is offered through its partitions.
        if (!partition && interfaces.count(kPartitionTable) != 0) continue;

        DriveListEntry entry;
        entry.name = ByteString(b.value(QStringLiteral("Device")));
        // A block object without a device path has no name to show or open by, so it is skipped.
        if (entry.name.empty()) continue;
        const QString type = b.value(QStringLiteral("IdType")).toString();
        entry.fileSystem = type.isEmpty() ? std::string()
                                          : FileSystemName(type.toStdString(),
                                                           b.value(QStringLiteral("IdVersion")).toString().toStdString());
        // A whole disk with neither a table nor a file system is of no use to the scanners.
        if (!partition && entry.fileSystem.empty()) continue;
        entry.label = b.value(QStringLiteral("IdLabel")).toString().toStdString();
        entry.totalBytes = bytes;
        // Sectors are counted in 512-byte units whatever the disk's logical sector size. For
        // example, 1,000,204,886,016 bytes give 1,953,525,168.
        entry.totalSectors = bytes / 512;
        entry.sizeText = FormatDriveSize(bytes);
        // This is the default; it becomes REMOVABLE only when the drive object reports Removable
        // or MediaRemovable.
        entry.typeText = "FIXED";
        entry.udisksObject = path.toStdString();
        if (const auto fsys = interfaces.find(kFilesystem); fsys != interfaces.end()) {
            const auto points = ByteStrings(fsys->second.value(QStringLiteral("MountPoints")));
            // Only the first mount point is kept.
            if (!points.empty()) entry.mountPoint = points.front();
        }
        const auto drive = objects.find(ObjectPath(b.value(QStringLiteral("Drive"))));
        if (drive != objects.end()) {
            const auto d = drive->second.find(kDrive);
            if (d != drive->second.end()) {
                // An optical drive's row is dropped here, after its fields were already filled.
                if (d->second.value(QStringLiteral("Optical")).toBool()) continue;
                if (d->second.value(QStringLiteral("Removable")).toBool() ||
                    d->second.value(QStringLiteral("MediaRemovable")).toBool())
                    entry.typeText = "REMOVABLE";
                const QString vendor = Trimmed(d->second.value(QStringLiteral("Vendor")));
                const QString model = Trimmed(d->second.value(QStringLiteral("Model")));
                // When the model already starts with the vendor, the model alone is shown: vendor
                // "V1" with model "V1 Stick" gives "V1 Stick". An empty model gives the vendor;
                // otherwise both are joined, as in "V1 M2".
                entry.model = (vendor.isEmpty() || model.startsWith(vendor) ? model
                               : model.isEmpty()                            ? vendor
                                                                            : vendor + QLatin1Char(' ') + model)
                                  .toStdString();
            }
        }
        drives.push_back(std::move(entry));
    }
    std::sort(drives.begin(), drives.end(),
              [](const DriveListEntry& a, const DriveListEntry& b) { return a.name < b.name; });
    return drives;
}

UDisksDrives::UDisksDrives(QObject* parent) : QObject(parent) { RegisterTypes(); }

UDisksDrives::~UDisksDrives() = default;

bool UDisksDrives::Refresh() {
    QDBusConnection bus = QDBusConnection::systemBus();
    // When a refresh fails, available_ stays false, but drives_ keeps the previous list.
    available_ = false;
    if (!bus.isConnected()) return false;
    // Without this guard, each Refresh would connect the signals again, and one event would run
    // OnInterfacesChanged several times.
    if (!watching_) {
        // Hot-plugging: the object manager announces every block device and
        // drive that comes or goes.
        for (const char* signal : {"InterfacesAdded", "InterfacesRemoved"})
            bus.connect(kService, kRoot, kObjectManager, QLatin1String(signal), this,
                        SLOT(OnInterfacesChanged(QDBusMessage)));
        watching_ = true;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kRoot, kObjectManager,
                                                             QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kListTimeoutMs);
    // An error reply or an answer without arguments returns false and leaves drives_ untouched.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const ObjectMap objects = qdbus_cast<ObjectMap>(reply.arguments().front());
    std::map<QString, UDisksInterfaces> plain;
    for (auto object = objects.begin(); object != objects.end(); ++object) {
        // Object paths become plain QString keys, the form DrivesFromObjects takes.
        UDisksInterfaces& interfaces = plain[object.key().path()];
        for (auto it = object.value().begin(); it != object.value().end(); ++it) interfaces[it.key()] = it.value();
    }
    drives_ = DrivesFromObjects(plain);
    available_ = true;
    return true;
}

void UDisksDrives::OnInterfacesChanged(const QDBusMessage& message) {
    // A device that went away may come back under the same object with
    // another medium: the next open asks again.
    if (message.member() == QLatin1String("InterfacesRemoved") && !message.arguments().isEmpty())
        descriptorOf_.erase(message.arguments().front().value<QDBusObjectPath>().path().toStdString());
    // Both signals refresh the whole list, and drivesChanged is emitted only when that refresh
    // succeeds.
    if (Refresh()) emit drivesChanged();
}

UDisksDrives::Opened UDisksDrives::OpenForReading(const std::string& object) {
    Opened result;
    if (const auto it = descriptorOf_.find(object); it != descriptorOf_.end()) {
        // A cached object returns the same descriptor number, which held_ still owns.
        result.descriptor = held_[it->second].Get();
        return result;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    const QString path = QString::fromStdString(object);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kBlock, QStringLiteral("OpenDevice"));
    // The "r" mode asks for read-only access, with no options.
    call << QStringLiteral("r") << QVariantMap{};
    // The user may be asked for a password meanwhile: the window keeps painting.
    QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, kOpenTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
        // Daemons before 2.7.3 only know the backup open, read-only too.
        QDBusMessage backup = QDBusMessage::createMethodCall(kService, path, kBlock, QStringLiteral("OpenForBackup"));
        backup << QVariantMap{};
        reply = bus.call(backup, QDBus::BlockWithGui, kOpenTimeoutMs);
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        const QString name = reply.errorName();
        // refused separates a denied authorisation from other failures. error carries the daemon's
        // message, or the error name when the message is empty.
        result.refused = name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")) ||
                         name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied");
        result.error = reply.errorMessage().isEmpty() ? name : reply.errorMessage();
        return result;
    }
    const auto handed = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().front());
    if (!handed.isValid()) {
        result.error = QStringLiteral("no file descriptor came with the answer");
        return result;
    }
    // Only ever read: a descriptor that could write is not taken.
    const int flags = ::fcntl(handed.fileDescriptor(), F_GETFL);
    // O_ACCMODE isolates the access mode, so a descriptor opened O_RDWR or O_WRONLY is refused
    // here.
    if (flags < 0 || (flags & O_ACCMODE) != O_RDONLY) {
        result.error = QStringLiteral("the descriptor handed over is not read-only");
        return result;
    }
    // The message's copy closes with it; this one stays for the session.
    FileDescriptor own(::fcntl(handed.fileDescriptor(), F_DUPFD_CLOEXEC, 0));
    if (!own.Valid()) {
        result.error = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    result.descriptor = own.Get();
    // The index is taken before push_back, so it is the new element's position in held_.
    descriptorOf_[object] = held_.size();
    held_.push_back(std::move(own));
    return result;
}

}  // namespace tamsire
