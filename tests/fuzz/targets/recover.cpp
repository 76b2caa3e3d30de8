// Scan, then Recover All of a patched small image (FAT12, NTFS, exFAT;
// see FuzzSupport.h for the input; byte 1 bit 0 also asks for NTFS named
// streams) into a fresh folder. Whatever the volume's names say ("..",
// "/", names that repeat), nothing may be written outside that folder,
// and nothing but folders and regular files inside it.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "recover/Recovery.h"
#include "scan/VolumeTable.h"

using namespace tamsire;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Escaped(const std::string& what) {
    std::fprintf(stderr, "recovery wrote outside its folder: %s\n", what.c_str());
    std::abort();
}

// The names in `folder`, which must be exactly `expected`.
void ExpectOnly(const fs::path& folder, const std::string& expected) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename() != expected) Escaped(entry.path().string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> bases = {"fat12.img", "ntfs-small.img", "exfat-512.img"};
    // The destination sits two folders below the process's own temporary
    // folder, so that a name climbing out with ".." lands somewhere the
    // checks below look.
    static const fs::path jail = fs::path(fuzz::TempParent()) / "outer" / "inner";
    static const bool made = fs::create_directories(jail);
    (void)made;

    AppState app;
    fuzz::QuietHost host(app);
    if (fuzz::ScanSource(host, fuzz::PatchedImage({data, size}, bases))) {
        // A fresh folder each time, inside the jail.
        const std::string destination = (jail / "dest").string();
        std::error_code ec;
        fs::remove_all(destination, ec);
        fs::create_directory(destination, ec);
        if (ec) std::abort();

        RecoverRequest request;
        request.scope = RecoverScope::All;
        request.destination = destination;
        request.allowUnprovenDestination = true;
        request.namedStreams = size >= 2 && (data[1] & 1);
        (void)RecoverEntries(host, request);

        ExpectOnly(fs::path(fuzz::TempParent()), "outer");
        ExpectOnly(jail.parent_path(), "inner");
        ExpectOnly(jail, "dest");
        for (fs::recursive_directory_iterator it(destination, fs::directory_options::none, ec), end; !ec && it != end;
             it.increment(ec)) {
            const fs::file_status status = it->symlink_status();
            if (!fs::is_directory(status) && !fs::is_regular_file(status)) Escaped(it->path().string());
        }
        if (ec) Escaped("cannot list " + destination + ": " + ec.message());
        fs::remove_all(destination, ec);
    }
    VolumeTable::Forget(0);
    return 0;
}
