-- The script loader: lookup names, bare names, the bridge bundle's full paths, a second bundle, reload.
MainRuns = (MainRuns or 0) + 1
if MainRuns > 1 then return end -- a reload runs this file again: the checks ran once
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local byPath = require("sub.Mod")
check(byPath.from == "lua", "a dotted require reads folder/file")
check(package.loaded["sub.Mod"] == byPath, "require caches the module")
local bare = require("mod")
check(bare.from == "lua" and bare ~= byPath and ModRuns == 2, "the bare file name reaches the same script")
dofile("Helper.LUA")
dofile("helper")
dofile("HELPER.lua")
check(HelperRuns == 3, "any letter case and an optional .lua ending read the same script")

local ok, err = pcall(dofile, "missing")
check(not ok and tostring(err):find("cannot open missing: No such file or directory", 1, true), "a missing file: " .. tostring(err))
check(pcall(require, "bridge.vector3"), "bridge scripts by their full path")
check(not pcall(require, "vector3"), "bridge scripts have no bare names")

check(not pcall(require, "Only"), "a script of a bundle not yet added")
-- A bundle that cannot be loaded is skipped without a word in the log.
Util.AddSearchBundle("NoSuchBundle")
check(not pcall(require, "NoSuchScript"), "nothing is read from a bundle that did not load")
Util.AddSearchBundle("EXTRA")
check(require("Only") == "only in extra", "a second bundle's script after AddSearchBundle")
package.loaded["sub.Mod"] = nil
check(require("sub.Mod").from == "extra", "the later registration of a lookup name wins")

-- Reload runs every recorded script again, in first-recorded order; nothing new is recorded meanwhile.
local helperBefore, modBefore = HelperRuns, ModRuns
Util.ReloadLua()
check(MainRuns == 2, "reload reran Main.lua")
check(HelperRuns == helperBefore + 1, "reload reran helper once")

if failures == 0 then Util.Log("ALL PASSED") end
Engine.Application.Quit(failures == 0 and 0 or 1)
