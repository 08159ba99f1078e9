#pragma once
// The `hearth` program does not link the SDL family (window, pictures, fonts, sound), libcurl, libssl, PCRE2,
// SQLite, ICU or pugixml: each function of theirs it calls is a small stub here that, on its first call, loads the
// library (dlopen), finds the function and puts it in place, so later calls jump straight to it. A run that never
// opens a window, decodes a picture, draws text, plays a sound, fetches anything, opens a TLS connection, filters
// text, reads a preference, folds case or reads an XML key never loads them, nor the dozens of libraries they need.
// Only the executable uses the stubs; the test programs link the libraries as usual. x86-64 Linux only (elsewhere
// the program links them directly).
//
// A function of those libraries that is not listed in LazyImports.cpp makes the linker record the library
// again; the test tests/app/LazyImportsTest.cpp fails when that happens.
namespace hearth::app {

class LazyImports {
public:
    // Whether the library of that name (as listed, e.g. "libcurl.so.4") has been loaded by a stub.
    static bool loaded(const char* soname);
};

} // namespace hearth::app
