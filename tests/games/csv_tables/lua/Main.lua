-- Configuration tables from the "config" bundle: the quote repair, typed getters that store their
-- conversion, per-instance items over shared rows, and lookups.
local failures = 0
local function check(ok, what)
  if not ok then
    failures = failures + 1
    Util.LogError("FAIL " .. what)
  end
end

local heroes = CsvConfig.New("heroes")
-- Two CRLF pairs at the end leave one row of a single empty field: three heroes and that row.
check(heroes.Count == 4, "count")
local bo = heroes:GetItem(2)
check(bo:GetString("name") == "Ann, Bo", "quoted comma")
check(heroes.datas[3][4] == "007", "the row keeps its places, the last repeated")
check(not pcall(heroes.GetItem, heroes, 4), "a row shorter than the header")
Util.Log("PASS quote repair")

check(bo:GetInt("level") == 7 and bo:GetString("level") == "7", "GetInt stores its conversion")
local again = CsvConfig.New("heroes", "config")
check(again:GetItem(2):GetString("level") == "007", "items belong to one instance")
check(bo:GetInt("nothing") == 0 and bo:GetString("nothing") == "", "missing columns")
check(not pcall(heroes:GetItem(1).GetInt, heroes:GetItem(1), "name"), "a text is no number")
check(heroes:GetItem(0):GetString("name") == "name", "row 0 is the header")
Util.Log("PASS typed getters")

local drops = CsvConfig.New("drops")
check(drops:FindItem("kind", "gem"):GetString("id") == "1", "FindItem")
check(#drops:FindItems("kind", "gem") == 2, "FindItems")
check(drops:FindItem("kind", "kind") == nil, "never the header")
check(drops:FindItem2keys("kind", "gem", "id", "3") ~= nil, "FindItem2keys")
check(drops:KeyToIndex("kind") == 1 and drops:KeyToIndex("Kind") == -1, "KeyToIndex")
check(not pcall(CsvConfig.New, "absent"), "a missing table")
Util.Log("PASS lookups")

-- Items and tables index like maps: by column name, and the table by row.
local function try(f)
  local ok, v = pcall(f)
  return ok and v or nil
end
local gem = drops:FindItem("kind", "gem")
check(try(function() return gem.kind end) == "gem", "item.column")
check(try(function() return gem["id"] end) == "1", "item[\"column\"]")
check(pcall(function() return gem.nothing end) and gem.nothing == nil, "a missing column indexes as nil")
check(pcall(function() gem.kind = "stone" end) and gem:GetString("kind") == "stone", "assigning a column")
check(try(function() return drops[1] end) == gem, "table[row] is the item of that row")
check(try(function() return drops[0].kind end) == "kind", "table[0] is the header")
check(gem:GetString("kind") == "stone" and gem.Count == 2, "members still win over columns")
check(try(function() return drops.items[1] end) == gem, "the items made so far, by row")
check(try(function() return drops.items.Count end) ~= nil, "the items map has a count")
local rows = try(function() return CsvConfig.csvs["config.drops"] end)
check(rows ~= nil and rows[1][2] == "kind", "the cache of parsed tables, by bundle.table")
check(try(function() return CsvConfig.csvs:ContainsKey("config.heroes") end) == true, "every table parsed so far is cached")
Util.Log("PASS indexing")

if failures == 0 then Util.Log("PASS csv_tables") else os.exit(1) end
