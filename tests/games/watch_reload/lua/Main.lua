-- A game run with --watch while driver.py edits its scripts and a bundle asset. Each frame it logs what
-- changed: the version of lua/Hot.lua on disk (read straight from the source folder), the version running
-- (what HotVersion returns), and the text of the bundle asset data/note; every 30 frames it says it is alive.
-- Running version 4 ends the run.
require "Hot"

local source = os.getenv("HEARTH_TEST_SRC")

local function versionOnDisk()
    local f = source and io.open(source .. "/lua/Hot.lua", "rb")
    if not f then return nil end
    local text = f:read("*a")
    f:close()
    return tonumber(text:match("^%-%- version (%d+)"))
end

-- Kept in globals, so running this file again leaves the state and the one beat handler as they are.
WatchTest = WatchTest or {}

function WatchTest.Frame()
    local frame = Engine.Time.frameCount
    local disk = versionOnDisk()
    if disk ~= WatchTest.disk then
        WatchTest.disk = disk
        Util.Log("watch test: version " .. tostring(disk) .. " on disk at frame " .. frame)
    end
    local running = HotVersion()
    if running ~= WatchTest.running then
        WatchTest.running = running
        Util.Log("watch test: running version " .. running .. " at frame " .. frame .. " after " .. HotCalls .. " calls")
    end
    if frame % 10 == 0 then
        local note = ResourceManager.LoadAsset("data", "note")
        local text = note and note.text or "(none)"
        if text ~= WatchTest.note then
            WatchTest.note = text
            Util.Log("watch test: note says " .. text .. " at frame " .. frame)
        end
    end
    if frame % 30 == 0 then Util.Log("watch test: alive at frame " .. frame .. ", running version " .. running) end
    if running == 4 then
        Util.Log("watch test: done")
        Engine.Application.Quit(0)
    end
end

if not WatchTest.beat then
    WatchTest.beat = true
    UpdateBeat:Add(function() WatchTest.Frame() end)
end
