#pragma once
// A shared library loaded when it is first needed rather than when the
// program starts. Mapping and relocating the container libraries (libewf,
// libvhdi, libvmdk, libqcow and theirs) cost every run of the tool more
// than a millisecond, although few scans open a container; and a machine
// without one of them still reads everything else.

#include <string>

namespace tamsire {

class SharedLibrary {
public:
    // Loads `soname` through the system's library path.
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // Why loading or the last Bind failed, in the loader's words.
    const std::string& Problem() const { return problem_; }

    // Points `call` at the library's function `name`. False when the
    // library or the function is missing.
    template <typename Function>
    bool Bind(Function*& call, const char* name) {
        call = reinterpret_cast<Function*>(Symbol(name));
        return call != nullptr;
    }

private:
    void* Symbol(const char* name);

    std::string soname_;
    // Never closed: sources read through the library may live in static
    // tables until the process ends.
    void* handle_ = nullptr;
    std::string problem_;
};

// A library and the calls a program makes into it, bound once when it is
// loaded (kept in a function's static, it loads on the first call).
// `BindAll(library, calls)` binds every member of `Calls` and says whether
// all were found.
template <typename Calls>
class LoadedCalls {
public:
    template <typename BindAll>
    LoadedCalls(const char* soname, BindAll bindAll) : library_(soname) {
        complete_ = library_.Loaded() && bindAll(library_, calls_);
    }
    // The calls, or nullptr when the library or one of them is missing.
    const Calls* Get() const { return complete_ ? &calls_ : nullptr; }
    const std::string& Problem() const { return library_.Problem(); }

private:
    SharedLibrary library_;
    Calls calls_{};
    bool complete_ = false;
};

}  // namespace tamsire
