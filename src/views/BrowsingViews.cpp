/*
 * Connects the tree's folder selection to the list's ShowFolder and the list's open-folder request
 * to the tree's OpenChildFolder, so each view drives the other.
 */
#include "BrowsingViews.h"

#include "CBrevanoTamsireView.h"
#include "CLeftView.h"

namespace tamsire {

void ConnectBrowsingViews(CLeftView& tree, CBrevanoTamsireView& list) {
    QObject::connect(&tree, &CLeftView::folderSelected, &list, &CBrevanoTamsireView::ShowFolder,
                     Qt::UniqueConnection);
    QObject::connect(&list, &CBrevanoTamsireView::childFolderOpenRequested, &tree, &CLeftView::OpenChildFolder,
                     Qt::UniqueConnection);
}

}  // namespace tamsire
