/*
 * Wraps dlopen and dlsym. When loading or a symbol lookup fails, problem_ gets a message built
 * from the soname and the loader's words.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

namespace tamsire {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        problem_ = soname_ + " could not be loaded (" + (why ? why : "unknown reason") + ")";
    }
}

void* SharedLibrary::Symbol(const char* name) {
    if (!handle_) return nullptr;
    dlerror();  // clears an earlier failure
    void* address = dlsym(handle_, name);
    if (!address) problem_ = soname_ + " has no " + name;
    return address;
}

}  // namespace tamsire
