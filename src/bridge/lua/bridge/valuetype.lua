-- The shape shared by the bridge's value types (Vector2/3/4, Quaternion, Color). The class table is the
-- metatable of its values: methods are plain fields of it, computed properties (v.magnitude) live in `get`,
-- and static values (Vector3.zero) in `statics`, each made fresh on every read so scripts can change
-- what they got without touching anyone else's. Calling the class table constructs: Vector3(1, 2, 3).
local rawget, setmetatable = rawget, setmetatable

return function()
  local class, get, statics = {}, {}, {}
  class.__index = function(t, k)
    local v = rawget(class, k)
    if v ~= nil then return v end
    local g = get[k]
    if g ~= nil then return g(t) end
    return nil
  end
  setmetatable(class, {
    __call = function(_, ...) return class.New(...) end,
    __index = function(_, k)
      local f = statics[k]
      if f ~= nil then return f() end
      return nil
    end,
  })
  return class, get, statics
end
