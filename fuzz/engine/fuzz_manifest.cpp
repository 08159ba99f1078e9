// Fuzzes the dependency manifest reader. Whatever the bytes, reading them either gives a manifest or raises
// core::Error naming what is wrong: nothing else may escape, and the sanitizers see no bad memory access or
// undefined behaviour. A manifest that was read must then answer consistently: every listed bundle once,
// its direct dependencies in any letter case, every dependency once and never itself, dependencies before
// the bundles that need them when there is no cycle, and the same listing after writing it out and reading it
// back. The asset loader (what a bundle uses for the entry) must agree with the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/AssetTypes.h"
#include "engine/asset/BundleManifest.h"
#include "engine/asset/Package.h"

using hearth::engine::BundleManifest;

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "manifest fuzzer: broken property: %s\n", what);
    std::abort();
}

std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Whether the listing's dependency graph (as GetAllDependencies follows it) has a cycle.
bool hasCycle(const BundleManifest& m) {
    std::map<std::string, int> state; // 1 on the path, 2 done
    bool found = false;
    auto visit = [&](auto& self, const std::string& name) -> void {
        if (found || state[name] == 2) return;
        if (state[name] == 1) {
            found = true;
            return;
        }
        state[name] = 1;
        for (const std::string& d : m.GetDirectDependencies(name)) self(self, d);
        state[name] = 2;
    };
    for (const auto& entry : m.listing()) visit(visit, entry.first);
    return found;
}

void checkManifest(const BundleManifest& m) {
    const BundleManifest::Listing& listing = m.listing();
    check(m.GetAllAssetBundles().size() == listing.size(), "every listed bundle is named once");
    const bool acyclic = !hasCycle(m);
    std::set<std::string> names;
    for (const auto& [name, deps] : listing) {
        check(names.insert(name).second, "no bundle is listed twice");
        check(name == hearth::engine::toLower(name), "names are lower case");
        check(m.GetDirectDependencies(name) == deps, "direct dependencies as listed");
        check(m.GetDirectDependencies(upper(name)) == deps, "direct dependencies in any letter case");
        for (const std::string& d : deps) (void)hearth::engine::lowerStem(d); // the names callers are given

        const std::vector<std::string> all = m.GetAllDependencies(name);
        const std::set<std::string> seen(all.begin(), all.end());
        check(seen.size() == all.size(), "every dependency once");
        check(!seen.count(name), "a bundle is not its own dependency");
        for (const std::string& d : deps) check(d == name || seen.count(d), "direct dependencies are among all");
        if (acyclic) {
            std::set<std::string> before;
            for (const std::string& d : all) {
                for (const std::string& dd : m.GetDirectDependencies(d)) check(before.count(dd), "dependencies come first");
                before.insert(d);
            }
        }
    }
    const auto again = BundleManifest::parse(BundleManifest::toJson(listing));
    check(again && again->listing() == listing, "the listing survives writing and reading");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hearth::core::Log::setStderr(false); // the loader logs every bad entry; that is expected here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<BundleManifest> manifest;
    try {
        manifest = BundleManifest::parse(text);
    } catch (const hearth::core::Error& e) {
        check(e.what()[0] != '\0', "an error says what is wrong");
    }
    const auto asset = hearth::engine::AssetTypes::load(BundleManifest::kEntryName, text, nullptr);
    check((asset != nullptr) == (manifest != nullptr), "the asset loader agrees with the reader");
    if (!manifest) return 0;
    check(dynamic_cast<BundleManifest*>(asset.get()) != nullptr, "the loader makes a manifest");
    checkManifest(*manifest);
    return 0;
}
