-- Vector2: x, y (numbers). Values of this metatable cross into the host as Vector2.
local sqrt, acos, min, max, format = math.sqrt, math.acos, math.min, math.max, string.format
local setmetatable, type = setmetatable, type

local Vector2, get, statics = require("bridge.valuetype")()

local function new(x, y) return setmetatable({ x = x or 0, y = y or 0 }, Vector2) end
Vector2.New = new

statics.zero = function() return new(0, 0) end
statics.one = function() return new(1, 1) end
statics.up = function() return new(0, 1) end
statics.down = function() return new(0, -1) end
statics.left = function() return new(-1, 0) end
statics.right = function() return new(1, 0) end

function Vector2:Set(x, y) self.x, self.y = x or 0, y or 0; return self end
function Vector2:Get() return self.x, self.y end
function Vector2:Clone() return new(self.x, self.y) end
function Vector2.Dot(a, b) return a.x * b.x + a.y * b.y end
function Vector2.SqrMagnitude(v) return v.x * v.x + v.y * v.y end
function Vector2.Magnitude(v) return sqrt(v.x * v.x + v.y * v.y) end
function Vector2.Distance(a, b)
  local dx, dy = a.x - b.x, a.y - b.y
  return sqrt(dx * dx + dy * dy)
end
function Vector2.LerpUnclamped(a, b, t) return new(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t) end
function Vector2.Lerp(a, b, t) return Vector2.LerpUnclamped(a, b, min(max(t, 0), 1)) end
function Vector2.Scale(a, b) return new(a.x * b.x, a.y * b.y) end
function Vector2.Max(a, b) return new(max(a.x, b.x), max(a.y, b.y)) end
function Vector2.Min(a, b) return new(min(a.x, b.x), min(a.y, b.y)) end
function Vector2:Normalize()
  local m = Vector2.Magnitude(self)
  if m > 1e-5 then self.x, self.y = self.x / m, self.y / m else self.x, self.y = 0, 0 end
  return self
end
function Vector2.Normalized(v) return v:Clone():Normalize() end
function Vector2.Angle(a, b)
  local d = sqrt(Vector2.SqrMagnitude(a) * Vector2.SqrMagnitude(b))
  if d < 1e-15 then return 0 end
  return acos(min(max(Vector2.Dot(a, b) / d, -1), 1)) * 57.29577951308232
end
function Vector2.Equals(a, b) return a.x == b.x and a.y == b.y end

get.magnitude = Vector2.Magnitude
get.sqrMagnitude = Vector2.SqrMagnitude
get.normalized = Vector2.Normalized

Vector2.__add = function(a, b) return new(a.x + b.x, a.y + b.y) end
Vector2.__sub = function(a, b) return new(a.x - b.x, a.y - b.y) end
Vector2.__mul = function(a, b)
  if type(a) == "number" then return new(a * b.x, a * b.y) end
  if type(b) == "number" then return new(a.x * b, a.y * b) end
  return new(a.x * b.x, a.y * b.y)
end
Vector2.__div = function(a, d) return new(a.x / d, a.y / d) end
Vector2.__unm = function(a) return new(-a.x, -a.y) end
Vector2.__eq = function(a, b) return Vector2.SqrMagnitude(a - b) < 1e-10 end
Vector2.__tostring = function(v) return format("(%s, %s)", v.x, v.y) end

return Vector2
