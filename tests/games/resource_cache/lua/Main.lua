-- The asset bundle service's cache keys as scripts see them: bundle entries keyed by the name as given,
-- asset keys "<bundle>/<asset>" with both names as given, and the asynchronous asset loader lower-casing the
-- bundle name. Ends the run with status 0 when every check held, 3 otherwise.
local failures = 0
local function check(ok, what)
  if ok then
    Util.Log("ok: " .. what)
  else
    failures = failures + 1
    Util.LogError("FAIL: " .. what)
  end
end

local function finish()
  Util.Log("resource cache checks done, " .. failures .. " failed")
  Engine.Application.Quit(failures == 0 and 0 or 3)
end

-- Two names that differ only in case: one file, two entries, each answered from the cache after.
local upper = ResourceManager.LoadBundle("UI")
local lower = ResourceManager.LoadBundle("ui")
check(upper ~= nil and lower ~= nil, "both names open ui.bundle")
check(upper ~= lower, "UI and ui are two bundle entries")
check(ResourceManager.LoadBundle("UI") == upper and ResourceManager.LoadBundle("ui") == lower,
  "repeated requests return the cached bundles")

-- The asset part of a key is the name as given, while the engine is asked for it in lower case.
local title = ResourceManager.LoadAsset("ui", "Title")
check(title ~= nil and title.text == "Welcome", "ui/Title loads title.txt")
check(ResourceManager.LoadAsset("ui", "Title") == title, "ui/Title again is the cached asset")
check(ResourceManager.LoadAsset("UI", "Title") ~= title, "UI/Title comes from the other bundle entry")
check(ResourceManager.LoadAsset("ui", "missing") == nil, "a missing asset is nil")
check(ResourceManager.LoadAsset("ui", "missing") == nil, "and stays nil")

-- Unloading an asset frees its data, not the object: scripts keep the same asset, which reads its data again.
ResourceManager.UnloadAsset(title)
check(not IsNull(title), "an unloaded asset is still there")
check(ResourceManager.LoadAsset("ui", "Title") == title, "the next load hands out the same asset")
check(not IsNull(title) and title.text == "Welcome", "its data comes back when it is next used")

-- The asset routine lower-cases the bundle name: "UI" meets the entry ui/Title, so nothing waits and the
-- callback runs before LoadAssetsAsync returns.
local calledBack = false
ResourceManager.LoadAssetsAsync("UI", {"Title"}, function(list)
  calledBack = true
  check(list[1] == title, "the routine answered ui/Title from the cache")
end)
check(calledBack, "an all-cached asset routine calls back at once")

-- A routine that must open its bundle first: its entries carry the lower-case bundle name.
local startFrame = Engine.Time.frameCount
ResourceManager.LoadAssetsAsync("Other", {"Note", "nothing"}, function(list)
  check(Engine.Time.frameCount > startFrame, "opening and loading took frames")
  check(list[1] ~= nil and list[1].text == "n", "the routine loaded other/Note")
  check(list[2] == nil, "a missing asset is an empty entry")
  check(ResourceManager.LoadAsset("other", "Note") == list[1], "other/Note is the routine's entry")
  local cached = false
  ResourceManager.LoadBundlesAsync({"other"}, function(bundles) cached = bundles[1] ~= nil end)
  check(cached, "the bundle entry is other: the bundle routine finds it at once")
  finish()
end)
