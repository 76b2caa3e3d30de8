#pragma once
// Wires the folder tree and the file list to each other: a folder selected
// in the tree is listed, a folder row opened in the list is opened in the tree.

namespace tamsire {

class CLeftView;
class CBrevanoTamsireView;

// Safe to call more than once: each connection is made only once.
void ConnectBrowsingViews(CLeftView& tree, CBrevanoTamsireView& list);

}  // namespace tamsire
