#pragma once

// A shared library linked lazily: the program carries one entry per function it calls (made by
// menuvia_lazy_library() in cmake/MenuviaLazyLibraries.cmake), and the library is opened, and
// each function looked up, on the first call of one of them. The image codecs and the digest
// library are linked this way, so a start that converts no picture and computes no digest does
// not map and relocate them and the compression libraries they bring in.

#include <cstddef>

extern "C" {

// Laid out as the generated assembly lays it out.
struct MenuviaLazyLibrary {
    const char* soname;
    const char* const* names;  // of the functions, in entry order
    void** entries;            // where each entry jumps: its resolver until resolved
    std::size_t count;
    void* handle;  // once opened
};

// Opens the library if needed and resolves one entry, which then jumps straight to the
// function; the address is also returned for the call under way. A library or function that
// cannot be found ends the process with a message naming it, as the loader would have at start.
void* menuvia_lazy_resolve(MenuviaLazyLibrary* library, std::size_t index);
}
