-- The utility operations as scripts see them: the seeded generator's exact sequences, rounding, hashes and
-- Base64, files, date-time comparison and calls back into scripts.
local failures = 0
local function check(ok, what)
  if not ok then
    failures = failures + 1
    Util.LogError("FAIL " .. what)
  end
end
local function near(a, b) return math.abs(a - b) < 1e-9 end

-- seeded generator
Util.SetRandSeed(0)
check(Util.Rand(1, 7) == 1 and Util.Rand(1, 7) == 1 and Util.Rand(1, 7) == 5, "Rand after seed 0")
check(Util.GetRandSeed() == 2802067423, "seed state after three draws")
Util.SetRandSeed(0)
check(near(Util.RandF(0, 1), 0.92) and near(Util.RandF(0, 1), 0.524) and near(Util.RandF(0, 1), 0.708), "RandF after seed 0")
Util.SetRandSeed(1)
Util.Rand(0, 10); Util.Rand(0, 10)
check(Util.Rand(1, 7) == 4, "negative draw reads as its absolute remainder")
check(not pcall(function() return Util.Curl_rand end), "Curl_rand stays host-only")
local seq = Util.GetRandomSequence(5, 5)
local seen = {}
for _, v in ipairs(seq) do seen[v] = true end
check(#seq == 5 and seen[0] and seen[1] and seen[2] and seen[3] and seen[4], "GetRandomSequence is a permutation")
Util.Log("PASS seeded generator")

-- numbers
check(Util.Int(2.5) == 2 and Util.Int(3.5) == 4 and Util.Long(-2.5) == -2, "ties to even")
check(Util.Int("42") == 42 and Util.Int(nil) == 0, "texts and nil")
check(math.abs(Util.Float(1.005) - 1) < 1e-6, "Float(1.005) is 1")
check(not pcall(Util.Int, true), "a boolean is refused")
Util.Log("PASS numbers")

-- hashes and Base64
check(Util.Md5("") == "d41d8cd98f00b204e9800998ecf8427e" and Util.md5("") == Util.Md5(""), "md5")
check(Util.GetHash("abc") == "A9993E364706816ABA3E25717850C26C9CD0D89D", "sha-1")
check(Util.Base64("foob") == "Zm9vYg==" and Util.FromBase64("Zm9vYg==") == "foob", "base64")
check(Util.FromBase64("Zg=") == "", "malformed base64 gives the empty text")
check(not pcall(Util.FromBase64String, "Zg="), "malformed base64 bytes raise")
Util.Log("PASS hashes and base64")

-- files
local root = Engine.Application.persistentDataPath .. "/util_ops"
Util.WriteFile(root .. "/a/b/c.txt", "สวัสดี")
check(Util.HasFile(root .. "/a/b/c.txt") and Util.ReadFile(root .. "/a/b/c.txt") == "สวัสดี", "write and read")
check(Util.md5file(root .. "/a/b/c.txt") == Util.Md5("สวัสดี"), "md5file")
local ok, err = pcall(Util.md5file, root .. "/missing")
check(not ok and tostring(err):find("md5file() fail, error:", 1, true), "md5file error text")
Util.RenameFile(root .. "/a/b/c.txt", root .. "/moved.txt")
check(not Util.HasFile(root .. "/a/b/c.txt") and Util.ReadFile(root .. "/moved.txt") == "สวัสดี", "rename")
Util.WriteFile(root .. "/src/x.bundle", "x")
Util.WriteFile(root .. "/src/deep/y.bundle", "y")
Util.WriteFile(root .. "/src/skip.tmp", "s")
Util.CopyFolder(root .. "/src", root .. "/dst", "*.bundle")
check(Util.HasFile(root .. "/dst/deep/y.bundle") and not Util.HasFile(root .. "/dst/skip.tmp"), "copy by pattern")
check(pcall(Util.RenameFile, root .. "/moved.txt", root .. "/./moved.txt") and Util.ReadFile(root .. "/moved.txt") == "สวัสดี",
      "renaming a file onto itself keeps it")
local copied, copyErr = pcall(Util.CopyFolder, root .. "/src", root .. "/src/sub", "*")
check(not copied and tostring(copyErr):find("cannot copy folder", 1, true) and not Util.HasFile(root .. "/src/sub/x.bundle"),
      "copying a folder into itself is refused")
Util.ClearDirectory(root)
check(not Util.HasFile(root .. "/moved.txt"), "clear")
Util.Log("PASS files")

-- time
check(Util.DateTimeCompare("2024-05-01 08:30:00", "2024-05-01T08:30:01") == -1, "earlier")
check(Util.DateTimeCompare("2024-05-01T01:00:00Z", "2024-05-01T08:00:00+07:00") == 0, "zones")
check(Util.DateTimeCompare("soon", "2024-05-01") == 1, "unparsable gives 1")
check(Util.GetTime() > 1700000000000, "milliseconds since 1970")
Util.Log("PASS time")

-- scripts
Probe = { Echo = function(a, b) return a + b, "done" end }
local results = Util.CallMethod("Probe", "Echo", 2, 3)
check(results ~= nil and results[1] == 5 and results[2] == "done", "CallMethod")
local dict = Util.GetDictionary("lang", "th")
check(dict:get_Item("lang") == "th" and dict.Count == 1, "GetDictionary")
check(type(Util.GetIP()) == "string" and type(Util.NetAvailable) == "boolean", "network facts")
Util.Log("PASS scripts")

if failures == 0 then Util.Log("PASS util_ops") else os.exit(1) end
