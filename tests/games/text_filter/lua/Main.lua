-- The forbidden-word filter through the utility service, and its class reached by name.
local failures = 0
local function check(ok, what)
  if not ok then
    failures = failures + 1
    Util.LogError("FAIL " .. what)
  end
end

check(Util.IsStFilter("this is bad"), "a word")
check(Util.IsStFilter("badminton"), "a word inside a word")
check(Util.IsStFilter("พูดคำหยาบ"), "Thai")
check(Util.IsStFilter("a.b"), "regex escapes are removed from the plain list")
check(not Util.IsStFilter("ba"), "a longer word never matches a shorter input")
check(not Util.IsStFilter("all good"), "clean text")

-- The filter is not bound at boot: scripts reach it by name at run time.
local filter = ClassType("FilterHelper").Manager()
local hit, masked = filter:IsStFilter("worse than bad", true)
check(hit and masked == "** than **", "masking in list order")
check(filter:IsFilterSymbol("ไทย，ไทย") and not filter:IsFilterSymbol("Player123"), "symbols")
check(filter:InputIsAllLetter("123!"), "every text passes the letter test")

-- Nothing to check gives false, never an error.
local okNil, nilHit = pcall(Util.IsStFilter, nil)
check(okNil and nilHit == false, "Util.IsStFilter(nil) is false: " .. tostring(nilHit))
local okPlain, plainHit = pcall(function() return filter:IsStFilter(nil, true) end)
check(okPlain and plainHit == false, "FilterHelper IsStFilter(nil) is false: " .. tostring(plainHit))
local okRegex, regexHit = pcall(function() return filter:IsStFilterByRegex(nil) end)
check(okRegex and regexHit == false, "FilterHelper IsStFilterByRegex(nil) is false: " .. tostring(regexHit))
check(Util.IsStFilter("") == false and filter:IsStFilterByRegex("") == false, "the empty text is false")
Util.Log("PASS text_filter")
if failures > 0 then os.exit(1) end
