/*
 * Carries out a parsed command and turns its outcome into the process exit status. A dispatcher
 * picks the handler by the command's kind; the short ones live here and call the packer or the API
 * printer, while run and swarm go to their own modules and supply their own status. Failures
 * travel as exceptions to the dispatcher, so the local handlers return only 0.
 */
#include "app/Commands.h"

#include <cstdio>
#include <fstream>

#include "app/ApiReference.h"
#include "app/Runner.h"
#include "app/ShellBundles.h"
#include "app/swarm/Swarm.h"
#include "core/Error.h"
#include "engine/asset/Packer.h"

namespace hearth::app {

namespace {

int pack(const PackOptions& o) {
    // An empty option means no signing, passed on as an empty optional and not as an empty key
    // path.
    std::optional<std::string> key;
    if (!o.signKey.empty()) key = o.signKey;
    const std::size_t entries = engine::packBundle(o.dir, o.name, o.output, key);
    std::printf("packed %zu entries into %s%s\n", entries, o.output.c_str(), key ? " (signed)" : "");
    return 0;
}

int package(const PackageOptions& o) {
    engine::packageGame(o.source, o.output, shellPackageOptions());
    std::printf("packaged %s into %s\n", o.source.c_str(), o.output.c_str());
    return 0;
}

int keygen(const KeygenOptions& o) {
    const std::string publicKey = engine::generateKeyPair(o.output);
    std::printf("private key written to %s (keep it secret)\n", o.output.c_str());
    std::printf("public key, for the package setting bundle_public_key:\n%s\n", publicKey.c_str());
    return 0;
}

int api(const ApiOptions& o) {
    const std::string text =
        apiReference(core::TypeRegistry::instance(), o.luals ? ApiFormat::LuaLs : ApiFormat::Markdown);
    if (o.output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::ofstream file(o.output, std::ios::binary);
    file << text;
    // Closed before the test because closing flushes the buffer: a write that fails only then, on
    // a full disk for example, still sets the stream's error state.
    file.close();
    if (!file) throw core::Error("api: cannot write " + o.output);
    return 0;
}

} // namespace

int runCommand(const Command& command) {
    try {
        switch (command.kind) {
        case Command::Help: std::fputs(helpText().c_str(), stdout); return 0;
        case Command::Version: std::printf("hearth %s\n", HEARTH_VERSION); return 0;
        case Command::Pack: return pack(command.pack);
        case Command::Package: return package(command.package);
        case Command::Keygen: return keygen(command.keygen);
        case Command::Api: return api(command.api);
        case Command::Run: return runGame(command.run);
        case Command::Swarm: return runSwarm(command.swarm);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hearth: %s\n", e.what());
        return 1;
    }
    // Reached only if kind holds none of the listed values.
    return 1;
}

} // namespace hearth::app
