-- Resources as scripts see them: assets the package ships in its resources bundle, by path.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
local R = Engine.Resources

local title = R.Load("ui/title")
check(title ~= nil and title.text == "Welcome home\n", "Load finds an asset by its path without extension")
check(R.Load("UI/Title") == title and R.Load("/ui/title/") == title, "any letter case, and the same object")
check(R.Load("ui/title", "TextAsset") == title and R.Load("ui/title", "Texture2D") == nil, "a type name filters")
check(R.Load("title") == nil and R.Load("ui/missing") == nil, "a path names the place in the folder")
check(R.Load("config").text == '{"a": 1}\n', "an asset at the top of the folder")
local all = R.LoadAll("ui")
check(#all == 2 and #R.LoadAll("") == 3 and #R.LoadAll("nothing") == 0, "LoadAll by folder")

StartCoroutine(function()
    local frame = Engine.Time.frameCount
    local request = R.LoadAsync("ui/note")
    local start = Engine.Time.unscaledTime
    while not request.isDone and Engine.Time.unscaledTime - start < 15 do WaitForEndOfFrame() end
    check(request.isDone and request.asset ~= nil and request.asset.text == "second\n" and Engine.Time.frameCount > frame,
          "LoadAsync completes in a later frame")
    local none = R.LoadAsync("ui/missing")
    check(none.isDone and none.asset == nil, "LoadAsync of nothing is done at once, with no asset")
    Util.Log("package resources checks done, " .. failures .. " failed")
    Engine.Application.Quit(failures == 0 and 0 or 3)
end)
