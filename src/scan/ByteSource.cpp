#include "ByteSource.h"

#include <cstring>

namespace tamsire {

namespace {

SourceOpener& Opener() {
    static SourceOpener opener;
    return opener;
}

}  // namespace

void SetSourceOpener(SourceOpener opener) { Opener() = std::move(opener); }

std::unique_ptr<ByteSource> OpenSource(const std::string& path, SourceError& error) {
    error = SourceError{};
    if (!Opener()) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = "no source opener is installed";
        return nullptr;
    }
    auto source = Opener()(path, error);
    if (!source && error.problem == SourceProblem::None) error.problem = SourceProblem::CannotOpen;
    return source;
}

std::unique_ptr<ByteSource> OpenSource(const std::string& path) {
    SourceError ignored;
    return OpenSource(path, ignored);
}

bool MemorySource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    if (count != 0) std::memcpy(buffer, bytes_.data() + offset, count);
    return true;
}

}  // namespace tamsire
