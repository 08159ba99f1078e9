/*
 * Provides the functions of ten shared libraries as assembly stubs that find the real function
 * when first called. A call to a listed name jumps through that name's slot, which at first leads
 * to a thunk; the thunk passes its entry in r11 to hearth_lazy_common. That saves the argument
 * registers and calls hearth_lazy_resolve(), which loads the library if needed, looks the name up
 * and overwrites the slot, and then it jumps to the function. From then on the slot leads straight
 * there. A library or function that cannot be found ends the process.
 */
#include "app/lazy/LazyImports.h"

#include <dlfcn.h>
#include <unistd.h>

#include <unicode/uvernum.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

// The libraries, by the index the stubs name them with.
const char* const kLibraries[] = {"libSDL2-2.0.so.0", "libSDL2_image-2.0.so.0", "libSDL2_ttf-2.0.so.0", "libcurl.so.4",
                                  "libSDL2_mixer-2.0.so.0", "libssl.so.3", "libpcre2-8.so.0", "libsqlite3.so.0",
                                  "libicuuc.so." U_ICU_VERSION_SHORT, "libpugixml.so.1"};
// The order of the list is a contract with the HEARTH_LAZY lines below, which write the index into
// each entry as a bare number: 3 has to stay libcurl.so.4. A new library therefore goes at the
// end.
constexpr int kLibraryCount = sizeof kLibraries / sizeof kLibraries[0];
// Null until a stub of that library is first called. Being static, they are null before any
// constructor runs, so stubs work during static initialization too. The handles are not closed,
// since the slots keep addresses inside the libraries.
std::atomic<void*> handles[kLibraryCount];

// What a stub hands over: where the function's address goes, its name, its library.
struct Entry {
    // The fields must match, in order and size, the three .quad values that HEARTH_LAZY writes for
    // each entry; the assembler data is read directly through this struct.
    void** slot;
    const char* name;
    // A long has 8 bytes on x86-64 Linux, the same as a .quad.
    long library;
};

// The caller of a stub expects the library function's own result, so there is no way to hand it
// this error. _exit() leaves without running static destructors or flushing stdio, and write()
// needs no flush.
[[noreturn]] void fail(const std::string& why) {
    const std::string line = "hearth: " + why + "\n";
    [[maybe_unused]] const auto n = write(STDERR_FILENO, line.data(), line.size());
    _exit(70);
}

} // namespace

// Called by the common stub with every argument register saved; returns the function to jump to.
extern "C" void* hearth_lazy_resolve(const Entry* e) {
    // Acquire pairs with the release store below. Two threads may both see null and both call
    // dlopen(), but they get the same handle, so it does not matter whose store comes last.
    void* lib = handles[e->library].load(std::memory_order_acquire);
    if (!lib) {
        // RTLD_NOW binds the library's own undefined functions at once, so a missing one is
        // reported here and not in the middle of a later call. RTLD_LOCAL keeps its symbols from
        // being used to bind libraries loaded afterwards.
        lib = dlopen(kLibraries[e->library], RTLD_NOW | RTLD_LOCAL);
        if (!lib) fail(std::string("cannot load ") + kLibraries[e->library] + " (for " + e->name + "): " + dlerror());
        handles[e->library].store(lib, std::memory_order_release); // a second dlopen of it only counts up
    }
    // Looking in this handle searches the library and its dependencies, not the executable, so the
    // result is the real function and not the stub of the same name.
    void* fn = dlsym(lib, e->name);
    if (!fn) fail(std::string("cannot find ") + e->name + " in " + kLibraries[e->library]);
    // Other threads may be jumping through this slot right now. An atomic write lets them see
    // either the thunk or the function, and both lead to the right place; threads that resolve the
    // same name store the same address.
    __atomic_store_n(e->slot, fn, __ATOMIC_RELEASE);
    return fn;
}

// The name has to equal a list entry: "libcurl.so.4" reports on handles[3], while "libcurl.so"
// gives false like any unlisted name. Only stubs fill the handles, so a library loaded by other
// means does not show here.
bool hearth::app::LazyImports::loaded(const char* soname) {
    for (int i = 0; i < kLibraryCount; ++i)
        if (!std::strcmp(kLibraries[i], soname)) return handles[i].load() != nullptr;
    return false;
}

// ICU's functions carry its major version in their names (u_foldCase is u_foldCase_72 for ICU 72).
#define HEARTH_ICU_NAME(NAME) HEARTH_ICU_NAME2(NAME, U_ICU_VERSION_SUFFIX)
#define HEARTH_ICU_NAME2(NAME, SUFFIX) HEARTH_ICU_NAME3(NAME, SUFFIX)
// ## joins its operands unexpanded, so the suffix has to become its value one level up. Joined
// directly, the name would end in the text U_ICU_VERSION_SUFFIX instead of, say, _72.
#define HEARTH_ICU_NAME3(NAME, SUFFIX) NAME##SUFFIX
#define HEARTH_LAZY_ICU(NAME) HEARTH_LAZY_EXPANDED(8, HEARTH_ICU_NAME(NAME))
// HEARTH_LAZY turns its arguments into strings with #, which also prevents their expansion. This
// extra level expands the name first, so with ICU 72 it receives (8, u_foldCase_72).
#define HEARTH_LAZY_EXPANDED(LIB, NAME) HEARTH_LAZY(LIB, NAME)

// Each listed function: its global stub jumps through its slot, which first points at a thunk that hands
// its entry to the common stub; the common stub keeps the argument registers (integer, vector and %al of
// variadic calls) across the resolution and jumps to the function found.
#define HEARTH_LAZY(LIB, NAME)                                                                                 \
    ".text\n.globl " #NAME "\n.type " #NAME ",@function\n.p2align 4\n" #NAME ":\n"                             \
    "  jmp *hearth_slot_" #NAME "(%rip)\n"                                                                     \
    "hearth_thunk_" #NAME ":\n  lea hearth_entry_" #NAME "(%rip), %r11\n  jmp hearth_lazy_common\n"           \
    ".data\n.p2align 3\nhearth_slot_" #NAME ": .quad hearth_thunk_" #NAME "\n"                                 \
    "hearth_entry_" #NAME ": .quad hearth_slot_" #NAME ", hearth_name_" #NAME ", " #LIB "\n"                   \
    ".section .rodata\nhearth_name_" #NAME ": .asciz \"" #NAME "\"\n"

// r11 carries the entry in and the target out, as the calling convention passes no argument in it
// and lets callees change it. The return address (8 bytes), seven pushes (56) and the vector area
// (128) make 192, a multiple of 16, which is the stack alignment the call requires; another push
// here needs 8 more bytes to match. The pops mirror the pushes in reverse. The final jump leaves
// the caller's stack as it was, so arguments passed there, as in pcre2_substitute_8 with its
// eleven, are found in place and the function returns straight to the caller.
asm(".text\n.p2align 4\nhearth_lazy_common:\n"
    "  push %rdi\n  push %rsi\n  push %rdx\n  push %rcx\n  push %r8\n  push %r9\n  push %rax\n"
    "  sub $128, %rsp\n"
    "  movdqu %xmm0, 0(%rsp)\n  movdqu %xmm1, 16(%rsp)\n  movdqu %xmm2, 32(%rsp)\n  movdqu %xmm3, 48(%rsp)\n"
    "  movdqu %xmm4, 64(%rsp)\n  movdqu %xmm5, 80(%rsp)\n  movdqu %xmm6, 96(%rsp)\n  movdqu %xmm7, 112(%rsp)\n"
    "  mov %r11, %rdi\n  call hearth_lazy_resolve@PLT\n  mov %rax, %r11\n"
    "  movdqu 0(%rsp), %xmm0\n  movdqu 16(%rsp), %xmm1\n  movdqu 32(%rsp), %xmm2\n  movdqu 48(%rsp), %xmm3\n"
    "  movdqu 64(%rsp), %xmm4\n  movdqu 80(%rsp), %xmm5\n  movdqu 96(%rsp), %xmm6\n  movdqu 112(%rsp), %xmm7\n"
    "  add $128, %rsp\n"
    "  pop %rax\n  pop %r9\n  pop %r8\n  pop %rcx\n  pop %rdx\n  pop %rsi\n  pop %rdi\n"
    "  jmp *%r11\n"
    // libSDL2
    HEARTH_LAZY(0, SDL_AllocRW) HEARTH_LAZY(0, SDL_ConvertSurfaceFormat) HEARTH_LAZY(0, SDL_CreateRGBSurfaceWithFormatFrom)
    HEARTH_LAZY(0, SDL_CreateWindow) HEARTH_LAZY(0, SDL_DestroyWindow) HEARTH_LAZY(0, SDL_DisableScreenSaver)
    HEARTH_LAZY(0, SDL_EnableScreenSaver) HEARTH_LAZY(0, SDL_FillRect) HEARTH_LAZY(0, SDL_FreeRW)
    HEARTH_LAZY(0, SDL_FreeSurface) HEARTH_LAZY(0, SDL_GetError) HEARTH_LAZY(0, SDL_GetWindowSize)
    HEARTH_LAZY(0, SDL_GetWindowSurface) HEARTH_LAZY(0, SDL_InitSubSystem) HEARTH_LAZY(0, SDL_LockSurface)
    HEARTH_LAZY(0, SDL_MapRGB) HEARTH_LAZY(0, SDL_PollEvent) HEARTH_LAZY(0, SDL_QuitSubSystem)
    HEARTH_LAZY(0, SDL_RWFromConstMem) HEARTH_LAZY(0, SDL_SetError) HEARTH_LAZY(0, SDL_SetSurfaceBlendMode)
    HEARTH_LAZY(0, SDL_StartTextInput) HEARTH_LAZY(0, SDL_StopTextInput) HEARTH_LAZY(0, SDL_UnlockSurface)
    HEARTH_LAZY(0, SDL_UpdateWindowSurface) HEARTH_LAZY(0, SDL_UpperBlit) HEARTH_LAZY(0, SDL_UpperBlitScaled)
    HEARTH_LAZY(0, SDL_GetClipboardText) HEARTH_LAZY(0, SDL_SetClipboardText) HEARTH_LAZY(0, SDL_free)
    HEARTH_LAZY(0, SDL_SetHint) HEARTH_LAZY(0, SDL_WasInit)
    // libSDL2_image
    HEARTH_LAZY(1, IMG_Init) HEARTH_LAZY(1, IMG_Load_RW) HEARTH_LAZY(1, IMG_SaveJPG_RW) HEARTH_LAZY(1, IMG_SavePNG_RW)
    // libSDL2_ttf
    HEARTH_LAZY(2, TTF_CloseFont) HEARTH_LAZY(2, TTF_FontAscent) HEARTH_LAZY(2, TTF_FontDescent) HEARTH_LAZY(2, TTF_FontHeight) HEARTH_LAZY(2, TTF_FontLineSkip)
    HEARTH_LAZY(2, TTF_GlyphIsProvided32) HEARTH_LAZY(2, TTF_Init)
    HEARTH_LAZY(2, TTF_OpenFontRW) HEARTH_LAZY(2, TTF_RenderUTF8_Blended) HEARTH_LAZY(2, TTF_SetFontStyle)
    HEARTH_LAZY(2, TTF_SizeUTF8) HEARTH_LAZY(2, TTF_WasInit)
    HEARTH_LAZY(2, TTF_GlyphMetrics32)
    // libcurl
    HEARTH_LAZY(3, curl_easy_cleanup) HEARTH_LAZY(3, curl_easy_getinfo) HEARTH_LAZY(3, curl_easy_init)
    HEARTH_LAZY(3, curl_easy_perform) HEARTH_LAZY(3, curl_easy_setopt) HEARTH_LAZY(3, curl_easy_strerror)
    HEARTH_LAZY(3, curl_free) HEARTH_LAZY(3, curl_global_init) HEARTH_LAZY(3, curl_mime_addpart)
    HEARTH_LAZY(3, curl_mime_data) HEARTH_LAZY(3, curl_mime_filename) HEARTH_LAZY(3, curl_mime_free)
    HEARTH_LAZY(3, curl_mime_init) HEARTH_LAZY(3, curl_mime_name) HEARTH_LAZY(3, curl_mime_type)
    HEARTH_LAZY(3, curl_multi_add_handle) HEARTH_LAZY(3, curl_multi_cleanup) HEARTH_LAZY(3, curl_multi_info_read)
    HEARTH_LAZY(3, curl_multi_init) HEARTH_LAZY(3, curl_multi_perform) HEARTH_LAZY(3, curl_multi_poll)
    HEARTH_LAZY(3, curl_multi_remove_handle) HEARTH_LAZY(3, curl_multi_setopt) HEARTH_LAZY(3, curl_multi_strerror)
    HEARTH_LAZY(3, curl_slist_append) HEARTH_LAZY(3, curl_slist_free_all) HEARTH_LAZY(3, curl_url)
    HEARTH_LAZY(3, curl_url_cleanup) HEARTH_LAZY(3, curl_url_get) HEARTH_LAZY(3, curl_url_set)
    HEARTH_LAZY(3, curl_url_strerror)
    // libSDL2_mixer
    HEARTH_LAZY(4, Mix_AllocateChannels) HEARTH_LAZY(4, Mix_CloseAudio) HEARTH_LAZY(4, Mix_FreeChunk)
    HEARTH_LAZY(4, Mix_HaltChannel) HEARTH_LAZY(4, Mix_Init) HEARTH_LAZY(4, Mix_LoadWAV_RW) HEARTH_LAZY(4, Mix_OpenAudio)
    HEARTH_LAZY(4, Mix_PlayChannel) HEARTH_LAZY(4, Mix_Playing) HEARTH_LAZY(4, Mix_QuerySpec) HEARTH_LAZY(4, Mix_Quit)
    HEARTH_LAZY(4, Mix_Volume)
    // libssl (TLS for WebSockets; libcrypto stays linked: libzip needs it to open packages)
    HEARTH_LAZY(5, SSL_CTX_ctrl) HEARTH_LAZY(5, SSL_CTX_free) HEARTH_LAZY(5, SSL_CTX_get_default_passwd_cb_userdata)
    HEARTH_LAZY(5, SSL_CTX_get_ex_data) HEARTH_LAZY(5, SSL_CTX_get_verify_callback)
    HEARTH_LAZY(5, SSL_CTX_load_verify_locations) HEARTH_LAZY(5, SSL_CTX_new)
    HEARTH_LAZY(5, SSL_CTX_set_default_passwd_cb_userdata) HEARTH_LAZY(5, SSL_CTX_set_default_verify_paths)
    HEARTH_LAZY(5, SSL_CTX_set_ex_data) HEARTH_LAZY(5, SSL_CTX_set_options) HEARTH_LAZY(5, SSL_CTX_set_verify)
    HEARTH_LAZY(5, SSL_accept) HEARTH_LAZY(5, SSL_connect) HEARTH_LAZY(5, SSL_ctrl) HEARTH_LAZY(5, SSL_free)
    HEARTH_LAZY(5, SSL_get0_param) HEARTH_LAZY(5, SSL_get_error) HEARTH_LAZY(5, SSL_get_ex_data)
    HEARTH_LAZY(5, SSL_get_shutdown) HEARTH_LAZY(5, SSL_get_verify_result) HEARTH_LAZY(5, SSL_new)
    HEARTH_LAZY(5, SSL_read) HEARTH_LAZY(5, SSL_set_bio) HEARTH_LAZY(5, SSL_set_ex_data) HEARTH_LAZY(5, SSL_shutdown)
    HEARTH_LAZY(5, SSL_write) HEARTH_LAZY(5, TLS_client_method) HEARTH_LAZY(5, TLS_method)
    HEARTH_LAZY(5, TLS_server_method)
    // libpcre2-8 (the text filter)
    HEARTH_LAZY(6, pcre2_code_free_8) HEARTH_LAZY(6, pcre2_compile_8) HEARTH_LAZY(6, pcre2_compile_context_create_8)
    HEARTH_LAZY(6, pcre2_compile_context_free_8) HEARTH_LAZY(6, pcre2_get_error_message_8)
    HEARTH_LAZY(6, pcre2_jit_compile_8)
    HEARTH_LAZY(6, pcre2_match_8) HEARTH_LAZY(6, pcre2_match_data_create_from_pattern_8)
    HEARTH_LAZY(6, pcre2_match_data_free_8) HEARTH_LAZY(6, pcre2_set_newline_8) HEARTH_LAZY(6, pcre2_substitute_8)
    // libsqlite3 (player preferences)
    HEARTH_LAZY(7, sqlite3_bind_blob) HEARTH_LAZY(7, sqlite3_bind_double) HEARTH_LAZY(7, sqlite3_bind_int)
    HEARTH_LAZY(7, sqlite3_bind_int64) HEARTH_LAZY(7, sqlite3_bind_text) HEARTH_LAZY(7, sqlite3_busy_timeout)
    HEARTH_LAZY(7, sqlite3_clear_bindings) HEARTH_LAZY(7, sqlite3_close_v2) HEARTH_LAZY(7, sqlite3_column_blob)
    HEARTH_LAZY(7, sqlite3_column_bytes) HEARTH_LAZY(7, sqlite3_column_double) HEARTH_LAZY(7, sqlite3_column_int)
    HEARTH_LAZY(7, sqlite3_column_int64) HEARTH_LAZY(7, sqlite3_column_text) HEARTH_LAZY(7, sqlite3_errmsg)
    HEARTH_LAZY(7, sqlite3_exec) HEARTH_LAZY(7, sqlite3_finalize) HEARTH_LAZY(7, sqlite3_open_v2)
    HEARTH_LAZY(7, sqlite3_prepare_v2) HEARTH_LAZY(7, sqlite3_prepare_v3) HEARTH_LAZY(7, sqlite3_reset)
    HEARTH_LAZY(7, sqlite3_step) HEARTH_LAZY(7, sqlite3_wal_checkpoint_v2)
    // libicuuc (case folding)
    HEARTH_LAZY_ICU(u_foldCase)
    // libpugixml (RSA keys in XML), by their C++ names: xml_document's constructor, destructor and load_buffer,
    // xml_parse_result's bool, xml_node's child, child_value and operator!
    HEARTH_LAZY(9, _ZN4pugi12xml_documentC1Ev) HEARTH_LAZY(9, _ZN4pugi12xml_documentD1Ev)
    HEARTH_LAZY(9, _ZN4pugi12xml_document11load_bufferEPKvmjNS_12xml_encodingE)
    HEARTH_LAZY(9, _ZNK4pugi16xml_parse_resultcvbEv) HEARTH_LAZY(9, _ZNK4pugi8xml_node5childEPKc)
    HEARTH_LAZY(9, _ZNK4pugi8xml_node11child_valueEv) HEARTH_LAZY(9, _ZNK4pugi8xml_nodentEv)
    ".text\n");
