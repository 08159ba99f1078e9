#pragma once
// A zip archive being put together by the packer: entries from bytes or from files, checked for names that
// collide once lower-cased, written in name order (so the same input always gives the same archive) through a
// temporary file that is renamed into place, so a failed write never leaves a half-written archive behind.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hearth::engine {

class PackerArchive {
public:
    struct Item {
        std::string name;     // entry name as written
        std::string bytes;    // contents, when not read from `file`
        std::string file;     // a file to read the contents from, or empty
        std::string source;   // where the entry came from, for error messages
    };

    // The entries of the bundle `name` made from the folder `dir` (the layout in Packer.h), leaving out
    // `skipFile` and its temporary files when they lie inside `dir`. A symbolic link anywhere inside `dir`
    // is an error (see refuseLink).
    static PackerArchive fromFolder(const std::string& dir, const std::string& name, const std::string& skipFile = {});

    // Adds an entry. Throws core::Error naming both sources when another entry has the same lower-cased name.
    void addBytes(std::string name, std::string bytes, std::string source);
    void addFile(std::string name, std::string file);

    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    std::vector<std::string> names() const;
    bool contains(const std::string& lowerName) const { return byLower_.count(lowerName) != 0; }

    // Writes the archive to `outFile` (replacing it only once the new one is complete). With a signing key
    // the entries are signed and the signature stored as the archive comment. Throws core::Error.
    void write(const std::string& outFile, const std::optional<std::string>& signingKeyPath = std::nullopt) const;

    // Throws core::Error naming `path` when it is a symbolic link. The packer never follows a link: one could
    // pull any file of the machine (or a whole folder such as /etc) into a package.
    static void refuseLink(const std::string& path);

    // A temporary path beside `path`, unique within the process and across processes.
    static std::string temporaryPath(const std::string& path);

private:
    void add(Item item);

    std::vector<Item> items_;
    std::map<std::string, std::size_t> byLower_;
};

} // namespace hearth::engine
