-- Boot, the native modules, the application events and the back key.
local failures = 0
local function check(cond, what)
    if cond then
        Util.Log("ok " .. what)
    else
        failures = failures + 1
        Util.LogError("FAIL " .. what)
    end
end

-- Native modules come from require without any script file.
for _, name in ipairs({"cjson", "cjson.safe", "socket.core", "mime.core", "lpeg", "pb", "struct"}) do
    local ok, mod = pcall(require, name)
    check(ok and type(mod) == "table", "require " .. name)
end
check(require("cjson").encode({1, 2}) == "[1,2]", "cjson encodes")
check(require("cjson.safe").decode("{bad") == nil, "cjson.safe returns nil for bad text")
check(struct.size("<i") == 4, "struct is a global")
check(AppInfo.versionString == "1.2.5" and AppInfo.versionCode == 18 and AppInfo.language == 3, "AppInfo values")
check(AppInfo.APP_ID == AppInfo.APP_ID_TOBRISK, "the second title is active")
AppInfo.DEBUG_MODE = true
check(AppInfo.DEBUG_MODE == true, "AppInfo fields are writable")
check(Util.GetPlatform() == "UNKNOWN" and Util.GetPlatformNumber() == 0, "desktop platform")
check(Util.GetChannelId() == "GooglePlay", "channel id")
Util.SetChannelId("Store")
check(Util.GetChannelId() == "Store", "channel id set")
check(Util.bundlesPath == Util.localBundlesPath and Util.localBundlesPath:sub(-8) == "!assets/", "bundle roots")
check(#Util.Uid() > 0, "device id")
check(Util.logPath:sub(-8) == "/log.txt", "log path")
Util.bundlesPath = "/elsewhere/"
Util.Init()
check(Util.bundlesPath == Util.localBundlesPath, "Init resets the downloaded root")

-- The host's calls.
local events = {}
local delivered = false
function OnMenuBack()
    events[#events + 1] = "back@" .. Engine.Time.frameCount
    check(delivered, "messages of the frame were delivered before OnMenuBack")
end
function OnApplicationPause() events[#events + 1] = "pause" end
function OnApplicationResume() events[#events + 1] = "resume" end
function OnApplicationFocus() events[#events + 1] = "focus" end
function OnApplicationDisFocus(selected) events[#events + 1] = "disfocus:" .. tostring(selected) end
function MainCall(...) return ... end

MessageCenter.Register("mark", function(a, b)
    delivered = (a == 1 and b == "two")
end)
UpdateBeat:Add(function()
    if Engine.Time.frameCount == 3 then
        MessageCenter.Post("mark", {1, "two"})
    end
    if Engine.Time.frameCount == 14 then
        local want = "back@4 back@7 pause resume disfocus:false focus"
        check(table.concat(events, " ") == want, "host events in order: " .. table.concat(events, " "))
        if failures == 0 then Util.Log("ALL PASSED") end
        Engine.Application.Quit(failures == 0 and 0 or 1)
    end
end)
