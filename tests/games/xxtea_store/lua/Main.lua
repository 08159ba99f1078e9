-- Encrypted saves: the byte layout, round trips of Thai text, the key from the settings, and damaged files.
local failures = 0
local function check(ok, what)
  if not ok then
    failures = failures + 1
    Util.LogError("FAIL " .. what)
  end
end
local root = Engine.Application.persistentDataPath .. "/saves"

check(XXTeaFile.s_strKey == "11274570bf08684e0d9bd9ddb5447486", "the key comes from the setting xxtea_key")
Util.SaveFileByXXTea(root .. "/empty.dat", "")
check(Util.ReadBytes(root .. "/empty.dat") == "X\0\204\204\0\0\0\0", "the empty text is the bare header")
XXTeaFile.SaveFileByXXTea(root .. "/five.dat", "hello")
local five = Util.ReadBytes(root .. "/five.dat")
check(#five == 20 and five:byte(5) == 12 and five:byte(6) == 0, "five bytes make a 12-byte ciphertext")
Util.Log("PASS layout")

local thai = "บันทึกเกม ระดับ 12"
Util.SaveFileByXXTea(root .. "/thai.dat", thai)
check(Util.LoadFileByXXTea(root .. "/thai.dat") == thai, "Thai survives")
check(Util.LoadFileByXXTea(root .. "/missing.dat") == "", "a missing file")
Util.WriteBytes(root .. "/short.dat", "X\0")
check(Util.LoadFileByXXTea(root .. "/short.dat") == "", "a short file")
XXTeaFile.s_strKey = "11274570bf08684e" .. "ffffffffffffffff"
check(Util.LoadFileByXXTea(root .. "/thai.dat") == thai, "only the first 16 key bytes count")
XXTeaFile.s_strKey = ""
check(not pcall(Util.SaveFileByXXTea, root .. "/thai.dat", "x"), "no key, no save")
Util.Log("PASS round trip")

if failures == 0 then Util.Log("PASS xxtea_store") else os.exit(1) end
