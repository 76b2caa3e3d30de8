/*
 * Tests EntryList. CreateRoot empties the list and puts one root first. Add appends a record with
 * its own copy of the name. A folder enters the tree only if a folder with its parent id is
 * already in the list when it is added. Files never enter the tree. The lookups (Contents,
 * TreeChildren, TreeParent, FindById, FindFolderById, Folders) are checked against those rules.
 */
#include <gtest/gtest.h>

#include "scan/EntryList.h"

namespace tamsire {
namespace {

EntryRecord Folder(uint32_t id, uint32_t parent, uint8_t deleted = 0) {
    EntryRecord r;
    r.id = id;
    r.parentId = parent;
    r.attributes = kAttrFolder;
    r.deleted = deleted;
    return r;
}

EntryRecord File(uint32_t id, uint32_t parent, uint64_t size = 1) {
    EntryRecord r;
    r.id = id;
    r.parentId = parent;
    r.attributes = kAttrArchive;
    r.size = size;
    return r;
}

TEST(EntryList, RootIsFirstWithFixedFields) {
    for (uint32_t rootId : {kFatRootId, kNtfsRootId}) {
        EntryList list;
        // CreateRoot discards earlier records, so Size is 1 afterwards.
        list.Add(File(9, 0), u"stale");  // replaced by the new root
        const EntryRecord& root = list.CreateRoot(rootId);
        EXPECT_EQ(list.Size(), 1u);
        EXPECT_EQ(root.name, u"Root");
        EXPECT_EQ(root.id, rootId);
        EXPECT_EQ(root.parentId, kNoParentId);
        EXPECT_EQ(root.attributes, kAttrFolder);
        EXPECT_TRUE(root.inTree);
        EXPECT_TRUE(list.Folders().empty()) << "the root is not in the folder index";
    }
}

TEST(EntryList, ParentSearchFirstMatchMissingParentAndFileParent) {
    EntryList list;
    list.CreateRoot(0);
    const size_t a = list.Add(Folder(2, 0), u"a");
    // Both folders with id 2 enter the tree, but TreeParent of a child resolves to the first one.
    const size_t dup = list.Add(Folder(2, 0), u"a-again");   // same id: the first wins as a parent
    const size_t child = list.Add(Folder(3, 2), u"child");
    const size_t file = list.Add(File(4, 0), u"f.txt");
    // Its parent id names a file, and a file is never a parent.
    const size_t underFile = list.Add(Folder(5, 4), u"under-file");
    const size_t orphan = list.Add(Folder(6, 77), u"orphan");
    // A deleted folder still enters the tree.
    const size_t deletedFolder = list.Add(Folder(7, 0, 1), u"gone");

    EXPECT_EQ(list.TreeParent(child), a);
    EXPECT_EQ(list.TreeChildren(a), std::vector<size_t>{child});
    EXPECT_TRUE(list[dup].inTree);
    EXPECT_FALSE(list[underFile].inTree) << "a file is never a parent in the tree";
    EXPECT_FALSE(list[orphan].inTree);
    EXPECT_TRUE(list[deletedFolder].inTree);
    EXPECT_FALSE(list[file].inTree) << "files never enter the tree";
    // Orphans stay listed and show in their parent's contents.
    EXPECT_EQ(list.Contents(77), std::vector<size_t>{orphan});
    EXPECT_EQ(list.Contents(4), std::vector<size_t>{underFile});
    // Contents lists every record with that parent id in the order added, files and duplicates
    // included, and the root is not among them.
    EXPECT_EQ(list.Contents(0), (std::vector<size_t>{a, dup, file, deletedFolder}));
    EXPECT_EQ(list.FindById(2), a);
    // FindFolderById skips records that are not folders.
    EXPECT_EQ(list.FindFolderById(4), EntryList::npos);
    // Folders lists every folder in the order added, whether or not it entered the tree, and
    // leaves out the root.
    EXPECT_EQ(list.Folders(), (std::vector<size_t>{a, dup, child, underFile, orphan, deletedFolder}));
}

TEST(EntryList, NameIsAnIndependentCopy) {
    EntryList list;
    list.CreateRoot(0);
    std::u16string buffer = u"report.doc";
    EntryRecord r = File(2, 0);
    // The name given to Add replaces the record's own name.
    r.name = u"ignored";
    const size_t i = list.Add(r, buffer);
    buffer[0] = u'X';
    EXPECT_EQ(list[i].name, u"report.doc");
    EXPECT_EQ(i, list.Size() - 1) << "a new record is the tail";
}

TEST(EntryList, FolderAddedBeforeItsParentStaysOutsideTheTree) {
    EntryList list;
    list.CreateRoot(5);
    // Tree membership is fixed when a folder is added; a parent added later does not take it in.
    const size_t early = list.Add(Folder(40, 30), u"early");
    const size_t parent = list.Add(Folder(30, 5), u"parent");
    EXPECT_FALSE(list[early].inTree);
    EXPECT_TRUE(list[parent].inTree);
    EXPECT_TRUE(list.TreeChildren(parent).empty());
}

}  // namespace
}  // namespace tamsire
