#include <sys/stat.h>

#include "BlockCache.h"
#include "ContainerSources.h"
#include "FileSource.h"
#include "SourceSignature.h"
#include "Sources.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"
#include "scan/TextUtil.h"
#include "scan/VolumeTable.h"

namespace tamsire {

namespace {

std::unique_ptr<ByteSource> OpenContainer(ContainerKind kind, const std::string& path, SourceError& error) {
    switch (kind) {
    case ContainerKind::Ewf: return OpenEwfSource(path, error);
    case ContainerKind::Vhd:
    case ContainerKind::Vhdx: return OpenVhdiSource(path, error);
    case ContainerKind::Vmdk: return OpenVmdkSource(path, error);
    case ContainerKind::Qcow: return OpenQcowSource(path, error);
    case ContainerKind::None:
    case ContainerKind::EwfLogical: break;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<ByteSource> OpenAnySource(const std::string& path, SourceError& error) {
    error = SourceError{};
    // Opened once plainly first: a file that cannot be read at all is said
    // to be so in the system's words, whatever it holds.
    auto plain = OpenFileSource(path, error);
    if (!plain) return nullptr;
    const ContainerKind kind = DetectContainer(path);
    error.format = ContainerName(kind);
    if (kind == ContainerKind::None) return plain;
    if (kind == ContainerKind::EwfLogical) {
        error.problem = SourceProblem::Unsupported;
        error.detail = "a logical evidence file holds files, not a disk";
        return nullptr;
    }
    auto container = OpenContainer(kind, path, error);
    // An E01 inflates and checks a whole chunk for every read that touches
    // it, and a scan comes back to the same chunks: keep them decoded. The
    // other containers map reads straight onto their file, where the page
    // cache already serves a second visit.
    if (container && kind == ContainerKind::Ewf) return std::make_unique<BlockCacheSource>(std::move(container));
    return container;
}

void InstallSourceOpener() { SetSourceOpener(OpenAnySource); }

std::u16string SourceErrorText(const std::string& path, const SourceError& error) {
    const std::u16string file = FromUtf8(path), format = FromUtf8(error.format), detail = FromUtf8(error.detail);
    switch (error.problem) {
    case SourceProblem::None:
    case SourceProblem::CannotOpen: return FillText(LoadString(ids::kCannotOpenForReading), {file, detail});
    case SourceProblem::Damaged: return FillText(LoadString(ids::kSourceDamaged), {file, format, detail});
    case SourceProblem::Encrypted: return FillText(LoadString(ids::kSourceEncrypted), {file, format});
    case SourceProblem::MissingParent:
        return detail.empty() ? FillText(LoadString(ids::kSourceNeedsParent), {file, format})
                              : FillText(LoadString(ids::kSourceParentMissing), {file, format, detail});
    case SourceProblem::WrongParent: return FillText(LoadString(ids::kSourceWrongParent), {file, format, detail});
    case SourceProblem::MissingExtent: return FillText(LoadString(ids::kSourceExtentMissing), {file, format, detail});
    case SourceProblem::Unsupported: return FillText(LoadString(ids::kSourceUnsupported), {file, format, detail});
    }
    return file;
}

std::optional<uint8_t> RegisterDescriptorSource(int fd, const std::string& name, SourceError& error,
                                                uint64_t byteOffset, uint64_t byteLength) {
    error = SourceError{};
    std::shared_ptr<ByteSource> source = DescriptorSource(fd, error);
    if (!source) return std::nullopt;
    return VolumeTable::Register(VolumeSource{name, byteOffset, byteLength}, std::move(source));
}

}  // namespace tamsire
