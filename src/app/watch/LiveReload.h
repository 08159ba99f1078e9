#pragma once
// `hearth run DIR --watch`: while the game runs, what changes in its source folder reaches it.
//
// At the start of every frame (a platform-events hook) the changes seen since the last frame are taken:
//   - a changed file under `lua/`: every changed script must compile; then the package is packed again, the
//     new `lua.bundle` replaces the old one in the script loader, and the loader's reload runs every script it
//     recorded again, in its order, on the running state ("watch: lua/Hot.lua changed: reloaded the scripts
//     main, hot"). Globals the scripts keep survive as far as running the scripts again leaves them alone.
//     A script that does not compile is reported ("watch: lua/Hot.lua has an error; the running version is
//     kept: ...") and nothing is reloaded: the running versions stay until every changed script compiles
//     (looked at again with the next change).
//   - a changed file under `bundles/NAME/`: the package is packed again and the open bundle NAME is closed
//     (its loaded assets stay alive for whoever holds them), so the next load of one of its assets reads the
//     new bundle ("watch: bundles/ui/title.txt changed: bundle ui is read again at its next load").
// Changes made before the script host booted wait for the first frame after it.
#include <map>
#include <set>
#include <string>

#include "app/watch/SourceWatcher.h"

namespace hearth::app {

class LiveReload {
public:
    // Throws core::Error when `sourceDir` is not a game source folder (no game.json) or cannot be watched.
    explicit LiveReload(const std::string& sourceDir);

    // Takes the changes since the last call and reloads what they touch (see above).
    void onFrame();

private:
    // Every changed script that exists compiles; each one that does not is reported.
    bool scriptsCompile() const;
    // Packs the source folder again into the running package; false (reported) when that fails.
    bool repack() const;
    void reloadScripts();
    void closeBundles();

    SourceWatcher watcher_;
    std::set<std::string> scripts_;                         // changed files under lua/, waiting
    std::map<std::string, std::set<std::string>> bundles_; // bundle name -> its changed files, waiting
    bool waitingForBoot_ = false;
    bool scriptsBroken_ = false; // one of the waiting scripts failed to compile, and none changed since
};

} // namespace hearth::app
