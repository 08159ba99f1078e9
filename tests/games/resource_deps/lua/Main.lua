-- The order in which the asset bundle service opens a bundle's dependencies, synchronously and through the
-- bundle routine: depth first, each dependency's own dependencies before it, the bundle last; a second
-- request opens nothing. The service logs each open ("opened bundle NAME from PATH"); expect_log holds the
-- order. Ends with status 0 when every check held, 3 otherwise.
local failures = 0
local function check(ok, what)
  if ok then
    Util.Log("ok: " .. what)
  else
    failures = failures + 1
    Util.LogError("FAIL: " .. what)
  end
end

local deps = ResourceManager.GetDependencies("main")
check(deps ~= nil and #deps == 2 and deps[1] == "a" and deps[2] == "b", "main depends on a and b, in that order")
check(#ResourceManager.GetDependencies("c") == 0, "c depends on nothing")

Util.Log("sync: LoadBundle main")
local main = ResourceManager.LoadBundle("main")
check(main ~= nil, "main opened")
Util.Log("sync: LoadBundle main again")
check(ResourceManager.LoadBundle("main") == main, "a second request is the cached bundle")
check(ResourceManager.LoadAsset("c", "label").text == "c", "the dependency c is cached under its own name")

Util.Log("async: LoadBundlesAsync top")
local startFrame = Engine.Time.frameCount
ResourceManager.LoadBundlesAsync({"top"}, function(list)
  check(list[1] ~= nil, "top opened")
  -- One open per frame: leaf, mid, top.
  check(Engine.Time.frameCount - startFrame >= 3, "the three opens took frames")
  local again = false
  ResourceManager.LoadBundlesAsync({"top", "mid"}, function(bundles)
    again = bundles[1] == list[1] and bundles[2] ~= nil
  end)
  check(again, "a second request is answered from the cache at once")
  Util.Log("resource dependency checks done, " .. failures .. " failed")
  Engine.Application.Quit(failures == 0 and 0 or 3)
end)
