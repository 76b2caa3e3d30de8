#pragma once
// The file list's icons: four fixed pictures (folder, deleted folder,
// deleted file, file of unknown type) and one icon per file-name extension,
// asked for once per extension spelling and then kept.

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamsire::views {

class CIconCache {
public:
    static constexpr int kFolder = 0;
    static constexpr int kDeletedFolder = 1;
    static constexpr int kDeletedFile = 2;
    static constexpr int kGenericFile = 3;

    CIconCache();
    virtual ~CIconCache() = default;

    // Drops every extension and rebuilds the four fixed entries.
    void Reset();

    // The icon index for an entry, adding the extension's icon when it is new.
    int GetIconIndex(std::u16string_view name, uint8_t attributes, uint8_t deleted);

    // Appends both icons under `key`; returns the new index.
    int Add(const QPixmap& small, const QPixmap& large, const QString& key);
    // Index of the first entry with exactly this key (case-sensitive), or -1.
    int Find(const QString& key) const;

    int Count() const { return static_cast<int>(keys_.size()); }
    const QString& Key(int index) const { return keys_[index]; }
    // Both sizes in one icon, for the views (16 pixels for lists, 32 for large icons).
    const QIcon& Icon(int index) const { return icons_[index]; }
    const QPixmap& SmallPixmap(int index) const { return small_[index]; }
    const QPixmap& LargePixmap(int index) const { return large_[index]; }

private:
    // The desktop's icon for an extension, or null pixmaps when it has none.
    void LookUpExtension(const QString& key, QPixmap& small, QPixmap& large) const;

    std::vector<QString> keys_;
    std::vector<QPixmap> small_;
    std::vector<QPixmap> large_;
    std::vector<QIcon> icons_;
    std::unordered_map<QString, int> firstByKey_;
};

}  // namespace tamsire::views
