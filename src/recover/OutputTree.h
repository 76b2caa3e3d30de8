#pragma once
// The destination folder and the folders and files recovery creates in it.
//
// Everything is created relative to directory handles (mkdirat, openat with
// O_NOFOLLOW), one safe name component at a time, and every folder used is
// on the destination's own file system, so no name, no symbolic link and no
// mount point met in the destination can lead a write outside it. Files
// are created with O_EXCL: nothing that exists is ever overwritten; a name
// already taken gets a numbered suffix instead.

#include <sys/stat.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tamsire {

class OutputTree {
public:
    using Slot = size_t;
    static constexpr Slot kRoot = 0;

    OutputTree() = default;
    ~OutputTree();
    OutputTree(const OutputTree&) = delete;
    OutputTree& operator=(const OutputTree&) = delete;

    // Opens the destination folder. False with the reason in `error`.
    bool Open(const std::string& destination, std::string& error);

    // Registers a folder named `name` inside `parent`; it is created on
    // first use.
    Slot AddFolder(Slot parent, std::u16string_view name);
    // Creates the folder of `slot` (and those above it). False with the
    // reason in `error`; a folder made here that then cannot be opened is
    // removed again, and fails.
    bool EnsureFolder(Slot slot, std::string& error);
    // The folder's path below the destination, for messages.
    std::string PathOf(Slot slot) const;

    // A file being written.
    struct NewFile {
        int fd = -1;
        Slot folder = kRoot;
        std::string name;  // as created
    };
    // Creates a new, empty file for `name` in `folder`. False with the
    // reason in `error`; `errnoValue` tells a full disk from other failures.
    bool CreateFile(Slot folder, std::u16string_view name, NewFile& file, std::string& error, int& errnoValue);
    // Closes a finished file.
    bool CloseFile(NewFile& file, std::string& error);
    // Closes and removes a file that could not be written completely.
    void DiscardFile(NewFile& file);

    // Sets the times of a folder created in this run.
    void SetFolderTimes(Slot slot, const timespec times[2]);

private:
    struct Folder {
        Slot parent = kRoot;
        std::u16string name;
        std::string created;  // the name it got; empty until created
        int fd = -1;
        bool failed = false;
        Slot failedAt = kRoot;  // when failed: the folder above (or itself) that could not be made
        std::list<Slot>::iterator lru;  // its place among the open folders, when open
        std::unordered_set<std::string> childNames;  // folder names given out in this run
        // Next collision number to try per file name and per folder name, so
        // that thousands of one name do not retry every number each time.
        std::unordered_map<std::string, unsigned> nextNumber;
        std::unordered_map<std::string, unsigned> nextFolderNumber;
    };

    // The open handle of a folder, opened from its parent's (and theirs, up
    // to the nearest open one) when it was closed.
    int FolderFd(Slot slot);
    // Keeps a folder's new handle among the open ones, closing the least
    // recently used beyond kMaxOpenFolders (never the root's).
    void KeepOpen(Slot slot, int fd);
    void Touch(Slot slot);
    // Out of handles (a low limit on open files): closes the older half of
    // the open folders, never the one used last. False when none was closed.
    bool ShedOpenFolders();
    // OpenOnOurDevice, trying once more after shedding when out of handles.
    int OpenFolder(int parentFd, const std::string& name);
    // Opens folder `name` of `parentFd` without following a link, and only
    // when it is on the destination's own file system.
    int OpenOnOurDevice(int parentFd, const std::string& name) const;

    std::vector<Folder> folders_;
    std::list<Slot> openFolders_;  // most recently used first; the root is always open and not listed
    dev_t device_ = 0;  // the destination's file system: nothing is written on another
};

}  // namespace tamsire
