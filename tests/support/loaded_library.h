#pragma once

#include <dlfcn.h>

namespace menuvia::testing {

// Whether the process has the shared library mapped already; asking maps nothing.
inline bool loaded(const char* soname) {
    void* library = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) {
        ::dlclose(library);
    }
    return library != nullptr;
}

}  // namespace menuvia::testing
