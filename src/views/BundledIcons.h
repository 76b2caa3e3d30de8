#pragma once
// Pictures drawn by the program itself, so that the tree, the list and the
// check boxes look right on a system without any icon theme.

#include <QIcon>
#include <QPixmap>

namespace tamsire::views {

enum class FolderPicture { Drive, Folder, OpenFolder, DeletedFolder, OpenDeletedFolder };

// A folder picture at `size` pixels square.
QPixmap FolderPixmap(FolderPicture picture, int size);
// A blank page (a file of unknown type); `deleted` crosses it out in red.
QPixmap FilePixmap(int size, bool deleted);
// A page with a coloured band for a broad kind of file ("image", "audio",
// "video", "text", "package", "executable"); an unknown kind gives the blank page.
QPixmap FileKindPixmap(const QString& kind, int size);

// The tree's pictures: closed picture when normal, open picture when selected.
QIcon TreeFolderIcon(bool isRoot, bool deleted);

// The check-box strip shared by both views: 0 empty box, 1 black tick,
// 2 grey tick (the mark of an entry).
QPixmap MarkBoxPixmap(int mark);
inline constexpr int kMarkBoxWidth = 14;

}  // namespace tamsire::views
