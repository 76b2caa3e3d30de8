#include "SourceSignature.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace tamsire {

namespace {

constexpr size_t kProbeBytes = 512;

// Reads up to `count` bytes at `offset`; what arrived.
std::string ReadSome(int fd, uint64_t offset, size_t count) {
    std::string bytes(count, '\0');
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, bytes.data() + done, count - done, off_t(offset + done));
        if (got <= 0) break;
        done += size_t(got);
    }
    bytes.resize(done);
    return bytes;
}

struct Descriptor {
    int fd;
    explicit Descriptor(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

uint32_t Be32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

}  // namespace

ContainerKind DetectContainer(const std::string& head, const std::string& tail) {
    const std::string_view h(head);
    using namespace std::string_view_literals;
    if (h.starts_with("EVF\x09\x0d\x0a\xff\x00"sv) || h.starts_with("EVF2\x0d\x0a\x81\x00"sv)) return ContainerKind::Ewf;
    if (h.starts_with("LVF\x09\x0d\x0a\xff\x00"sv) || h.starts_with("LEF2\x0d\x0a\x81\x00"sv))
        return ContainerKind::EwfLogical;
    if (h.starts_with("vhdxfile"sv)) return ContainerKind::Vhdx;
    if (h.starts_with("conectix"sv)) return ContainerKind::Vhd;
    if (h.starts_with("KDMV"sv) || h.starts_with("COWD"sv) || h.starts_with("# Disk DescriptorFile"sv))
        return ContainerKind::Vmdk;
    if (h.starts_with("QFI\xfb"sv)) return ContainerKind::Qcow;
    // A fixed VHD is the raw disk followed by a 512-byte footer (older
    // tools wrote 511 bytes).
    const std::string_view t(tail);
    if (t.size() == 512 && (t.starts_with("conectix"sv) || t.substr(1).starts_with("conectix"sv)))
        return ContainerKind::Vhd;
    return ContainerKind::None;
}

ContainerKind DetectContainer(const std::string& path) {
    Descriptor file(path);
    if (file.fd < 0) return ContainerKind::None;
    struct stat st {};
    // Only regular files are containers; a device is read as it is.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return ContainerKind::None;
    const std::string head = ReadSome(file.fd, 0, kProbeBytes);
    const uint64_t size = uint64_t(st.st_size);
    const std::string tail = size >= kProbeBytes ? ReadSome(file.fd, size - kProbeBytes, kProbeBytes) : std::string();
    return DetectContainer(head, tail);
}

std::string ContainerName(ContainerKind kind) {
    switch (kind) {
    case ContainerKind::None: return {};
    case ContainerKind::Ewf: return "E01";
    case ContainerKind::EwfLogical: return "L01";
    case ContainerKind::Vhd: return "VHD";
    case ContainerKind::Vhdx: return "VHDX";
    case ContainerKind::Vmdk: return "VMDK";
    case ContainerKind::Qcow: return "QCOW2";
    }
    return {};
}

bool QcowIsEncrypted(const std::string& path) {
    Descriptor file(path);
    if (file.fd < 0) return false;
    const std::string header = ReadSome(file.fd, 0, 40);
    // Magic and version (1 to 3); the crypt method follows the size, at
    // byte 32 from version 2 on, at byte 36 in version 1 (which keeps a
    // modification time and two cluster counts before it).
    if (header.size() < 40 || !std::string_view(header).starts_with("QFI\xfb")) return false;
    const uint32_t version = Be32(header, 4);
    if (version < 1 || version > 3) return false;
    return Be32(header, version == 1 ? 36 : 32) != 0;
}

}  // namespace tamsire
