/*
 * Collects the entries of a bundle and writes them as a zip archive with reproducible contents.
 * Entries arrive from a folder walk, as bytes or as file paths, and all pass through one private
 * step that rejects names equal after lower-casing. Files are only remembered by path until the
 * archive is written, so they must still be readable then. Writing sorts the entries by name,
 * signs them if a key is given, builds a temporary file beside the target and renames it into
 * place.
 */
#include "engine/asset/PackerArchive.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "core/Error.h"
#include "engine/asset/AssetTypes.h"
#include "engine/asset/Package.h"
#include "engine/asset/Signing.h"

namespace fs = std::filesystem;

namespace hearth::engine {

namespace {

// Entry times are fixed so that packing the same files twice gives the same bytes.
constexpr time_t kEntryTime = 946684800; // 2000-01-01

// Already-compressed formats are stored: deflating them again costs time and saves nothing.
bool storeUncompressed(const std::string& name) {
    static const char* const stored[] = {".png", ".jpg", ".jpeg", ".ogg", ".mp3", ".wav", ".bundle", ".zip", ".hpk"};
    const std::string ext = AssetTypes::extensionOf(name);
    return std::any_of(std::begin(stored), std::end(stored), [&](const char* s) { return ext == s; });
}

// libzip removes an archive without entries when it closes it, so an empty bundle is written by hand: the
// end-of-central-directory record alone, with the comment.
void writeEmptyArchive(const std::string& path, const std::string& comment) {
    std::string eocd("PK\x05\x06", 4);
    // The 16 zero bytes are the disk numbers, entry counts, directory size and offset, all zero
    // for an archive with no entries. The comment length follows, low byte first: 300 is 0x012c
    // and is written as 2c 01.
    eocd.append(16, '\0');
    eocd.push_back(static_cast<char>(comment.size() & 0xff));
    eocd.push_back(static_cast<char>(comment.size() >> 8));
    eocd += comment;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(eocd.data(), static_cast<std::streamsize>(eocd.size()));
    if (!out.flush()) throw core::Error("cannot write " + path);
}

std::string readWholeFile(const std::string& path) {
    auto bytes = Package::read(path);
    if (!bytes) throw core::Error("cannot read " + path);
    return std::move(*bytes);
}

// Checks every component, so ui/.cache/a.png is hidden although its file name is not. The special
// names "." and ".." do not count.
bool hidden(const fs::path& relative) {
    for (const auto& part : relative) {
        const std::string s = part.string();
        if (!s.empty() && s.front() == '.' && s != "." && s != "..") return true;
    }
    return false;
}

bool isLua(const fs::path& p) { return toLower(p.extension().string()) == ".lua"; }

} // namespace

PackerArchive PackerArchive::fromFolder(const std::string& dir, const std::string& name, const std::string& skipFile) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw core::Error(dir + " is not a folder");
    const std::string bundle = toLower(name);
    // The name becomes a single folder level inside the entry names, so a separator in it would
    // change the layout.
    if (bundle.empty() || bundle.find_first_of("/\\!") != std::string::npos)
        throw core::Error("bad bundle name '" + name + "': it must be a plain file name");
    // The output file may not exist yet, which is why the weakly canonical form is used: it
    // resolves the part that exists and keeps the rest.
    const fs::path skip = skipFile.empty() ? fs::path() : fs::weakly_canonical(skipFile, ec);
    const fs::path root = fs::weakly_canonical(dir, ec);

    PackerArchive archive;
    fs::recursive_directory_iterator it(dir, ec), end;
    if (ec) throw core::Error("cannot read " + dir + ": " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) throw core::Error("cannot read " + dir + ": " + ec.message());
        const fs::path relative = it->path().lexically_relative(dir);
        if (hidden(relative)) {
            // Without this the walk would go on into the hidden folder and test each file in it
            // for nothing.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink(ec)) refuseLink(it->path().string());
        // Folders get no entry of their own, so an empty folder leaves no trace in the bundle.
        if (!it->is_regular_file(ec)) continue;
        // A bundle written into the folder it packs (or its temporary file) is not part of itself.
        const std::string file = it->path().string();
        if (!skip.empty()) {
            // Built from the canonical root so that it compares with `skip` however `dir` was
            // spelled. With the output /w/ui/ui.bundle, both /w/ui/ui.bundle and
            // /w/ui/ui.bundle.tmp-812-0 are left out.
            const std::string canonical = (root / relative).lexically_normal().string();
            if (canonical == skip.string() || canonical.starts_with(skip.string() + ".tmp-")) continue;
        }
        fs::path rel = relative;
        std::string entry;
        if (isLua(rel)) {
            // Only the last extension is dropped: menu.v2.lua becomes menu.v2.bytes.
            rel.replace_extension();
            entry = "assets/scripts/" + bundle + "/" + rel.generic_string() + ".bytes";
        } else {
            entry = "assets/" + bundle + "/" + rel.generic_string();
        }
        // Lower-casing can make two files collide, such as Title.png and title.png on a
        // case-sensitive file system; addFile then throws.
        archive.addFile(toLower(entry), file);
    }
    return archive;
}

// Looks at the link itself, not its target. A path that does not exist passes without an error.
void PackerArchive::refuseLink(const std::string& path) {
    std::error_code ec;
    if (fs::is_symlink(path, ec))
        throw core::Error(path + " is a symbolic link; links are not packed (copy the file or folder in instead)");
}

// The process id separates processes and the counter separates calls within one. The ".tmp-" part
// must stay in step with the prefix fromFolder skips, and staying in the target's folder keeps the
// final rename within one file system.
std::string PackerArchive::temporaryPath(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

void PackerArchive::add(Item item) {
    const std::string lower = toLower(item.name);
    // Maps the name to the index the item is about to get, so the push_back below must follow
    // directly. On a collision neither container has changed.
    auto [it, inserted] = byLower_.try_emplace(lower, items_.size());
    if (!inserted) {
        const Item& other = items_[it->second];
        throw core::Error("two files give the entry " + lower + ": " + other.source + " and " + item.source);
    }
    items_.push_back(std::move(item));
}

void PackerArchive::addBytes(std::string name, std::string bytes, std::string source) {
    add(Item{std::move(name), std::move(bytes), {}, std::move(source)});
}

void PackerArchive::addFile(std::string name, std::string file) {
    // Copied before `file` is moved from, since the path serves both as the place to read and as
    // the source in messages.
    std::string source = file;
    add(Item{std::move(name), {}, std::move(file), std::move(source)});
}

std::vector<std::string> PackerArchive::names() const {
    std::vector<std::string> out;
    for (const Item& item : items_) out.push_back(item.name);
    std::sort(out.begin(), out.end());
    return out;
}

void PackerArchive::write(const std::string& outFile, const std::optional<std::string>& signingKeyPath) const {
    // Pointers into items_ stay valid because nothing is added during this const call. The same
    // order is used for signing and for writing.
    std::vector<const Item*> sorted;
    for (const Item& item : items_) sorted.push_back(&item);
    std::sort(sorted.begin(), sorted.end(), [](const Item* a, const Item* b) { return a->name < b->name; });

    std::string comment;
    if (signingKeyPath) {
        std::vector<std::string> contents; // file entries read once, for the signature
        std::vector<Signing::EntryView> views;
        // The views point into these strings, so the vector must not reallocate: moving a short
        // string would leave its view dangling. One slot per item is always enough.
        contents.reserve(sorted.size());
        for (const Item* item : sorted) {
            if (!item->file.empty()) contents.push_back(readWholeFile(item->file));
            views.emplace_back(item->name, item->file.empty() ? std::string_view(item->bytes) : std::string_view(contents.back()));
        }
        comment = Signing::signatureComment(views, *signingKeyPath);
    }

    std::error_code ec;
    const fs::path parent = fs::path(outFile).parent_path();
    // An error here is not reported at once; it shows up when the temporary file cannot be
    // written.
    if (!parent.empty()) fs::create_directories(parent, ec);
    const std::string temp = temporaryPath(outFile);
    // Removes the temporary file on every exit by exception. The path is cleared after the rename,
    // which turns the destructor into a no-op.
    struct Cleanup {
        std::string path;
        ~Cleanup() {
            std::error_code e;
            if (!path.empty()) fs::remove(path, e);
        }
    } cleanup{temp};

    if (sorted.empty()) {
        writeEmptyArchive(temp, comment);
    } else {
        int code = 0;
        zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive) throw core::Error("cannot create " + outFile);
        auto fail = [&](const std::string& what) {
            // The message belongs to the archive, so it is copied before zip_discard frees it.
            const std::string why = zip_strerror(archive);
            zip_discard(archive);
            throw core::Error("cannot write " + outFile + ": " + what + ": " + why);
        };
        for (const Item* item : sorted) {
            // Neither source copies its data: libzip reads the buffer or the file during
            // zip_close, so items_ has to outlive that call.
            zip_source_t* src = item->file.empty() ? zip_source_buffer(archive, item->bytes.data(), item->bytes.size(), 0)
                                                   : zip_source_file(archive, item->file.c_str(), 0, 0);
            if (!src) fail(item->source);
            const zip_int64_t index = zip_file_add(archive, item->name.c_str(), src, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // The archive takes over the source only when the add succeeds; after a failure it
                // must be freed here.
                zip_source_free(src);
                fail(item->name);
            }
            const auto i = static_cast<zip_uint64_t>(index);
            zip_set_file_compression(archive, i, storeUncompressed(item->name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
            zip_file_set_mtime(archive, i, kEntryTime, 0);
        }
        if (!comment.empty() && zip_set_archive_comment(archive, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
            fail("signature");
        // The actual writing happens here. A failed close leaves the archive open, so fail() can
        // still read the error and discard it.
        if (zip_close(archive) != 0) fail("closing");
    }
    fs::rename(temp, outFile, ec);
    if (ec) throw core::Error("cannot write " + outFile + ": " + ec.message());
    cleanup.path.clear();
}

} // namespace hearth::engine
