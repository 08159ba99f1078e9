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
Util.Log("PASS text_filter")
if failures > 0 then os.exit(1) end
