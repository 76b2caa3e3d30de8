/*
 * Keeps the file list's icons in four parallel vectors (keys, small pixmaps, large pixmaps,
 * combined icons) that share one index. Reset fills indices 0 to 3 with the fixed pictures, and
 * GetIconIndex maps each entry to an index, adding one entry per new extension. New extensions are
 * looked up in the desktop theme through the MIME database, then in the bundled pictures.
 * firstByKey_ maps each key to its first index.
 */
#include "CIconCache.h"

#include <QMimeDatabase>

#include "BundledIcons.h"
#include "scan/EntryRecord.h"

namespace tamsire::views {

namespace {

// The broad kind of a MIME type's generic icon, for the bundled pictures.
QString KindOf(const QMimeType& mime) {
    const QString generic = mime.genericIconName();
    // The first kind in this order that the generic icon name contains wins; "image-x-generic"
    // gives "image".
    for (const char* kind : {"image", "audio", "video", "text", "package", "executable"})
        if (generic.startsWith(QLatin1String(kind)) || generic.contains(QLatin1String(kind))) return kind;
    if (mime.inherits(QStringLiteral("text/plain"))) return QStringLiteral("text");
    return {};
}

}  // namespace

CIconCache::CIconCache() { Reset(); }

void CIconCache::Reset() {
    keys_.clear();
    small_.clear();
    large_.clear();
    icons_.clear();
    firstByKey_.clear();
    // The fixed entries are added in the order of the constants kFolder to kGenericFile, which
    // index them directly.
    Add(FolderPixmap(FolderPicture::Folder, 16), FolderPixmap(FolderPicture::Folder, 32), QStringLiteral("!^!"));
    Add(FolderPixmap(FolderPicture::DeletedFolder, 16), FolderPixmap(FolderPicture::DeletedFolder, 32),
        QStringLiteral("^!^"));
    Add(FilePixmap(16, true), FilePixmap(32, true), QStringLiteral("^^^"));
    Add(FilePixmap(16, false), FilePixmap(32, false), QStringLiteral("*"));
}

int CIconCache::Add(const QPixmap& small, const QPixmap& large, const QString& key) {
    const int index = Count();
    keys_.push_back(key);
    small_.push_back(small);
    large_.push_back(large);
    QIcon icon;
    icon.addPixmap(small);
    icon.addPixmap(large);
    icons_.push_back(icon);
    // try_emplace keeps the earlier index for a duplicate key, although the new entry is still
    // appended.
    firstByKey_.try_emplace(key, index);
    return index;
}

int CIconCache::Find(const QString& key) const {
    auto it = firstByKey_.find(key);
    return it == firstByKey_.end() ? -1 : it->second;
}

int CIconCache::GetIconIndex(std::u16string_view name, uint8_t attributes, uint8_t deleted) {
    // The folder test comes first, so a deleted folder gets kDeletedFolder rather than
    // kDeletedFile.
    if (attributes & kAttrFolder) return deleted ? kDeletedFolder : kFolder;
    if (deleted) return kDeletedFile;
    // Only the text from the last dot on forms the key: "a.tar.gz" gives ".gz", and ".GZ" becomes
    // a separate entry.
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return kGenericFile;
    const QString key = QString::fromUtf16(name.data() + dot, static_cast<qsizetype>(name.size() - dot));
    if (const int found = Find(key); found >= 0) return found;

    QPixmap small, large;
    LookUpExtension(key, small, large);
    // Without a picture of its own the extension shows the generic file.
    if (small.isNull()) small = small_[kGenericFile];
    if (large.isNull()) large = large_[kGenericFile];
    return Add(small, large, key);
}

void CIconCache::LookUpExtension(const QString& key, QPixmap& small, QPixmap& large) const {
    static const QMimeDatabase mimeDatabase;
    // Prefixing "name" turns the key into a file name that MatchExtension can judge by its
    // extension alone.
    const QMimeType mime = mimeDatabase.mimeTypeForFile(QStringLiteral("name") + key, QMimeDatabase::MatchExtension);
    for (const QString& iconName : {mime.iconName(), mime.genericIconName()}) {
        if (iconName.isEmpty() || !QIcon::hasThemeIcon(iconName)) continue;
        const QIcon themed = QIcon::fromTheme(iconName);
        small = themed.pixmap(16, 16);
        large = themed.pixmap(32, 32);
        if (!small.isNull() && !large.isNull()) return;
    }
    const QString kind = KindOf(mime);
    if (kind.isEmpty()) return;
    small = FileKindPixmap(kind, 16);
    large = FileKindPixmap(kind, 32);
}

}  // namespace tamsire::views
