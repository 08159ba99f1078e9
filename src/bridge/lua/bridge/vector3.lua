-- Vector3: x, y, z (numbers). Values of this metatable cross into the host as Vector3.
local sqrt, acos, min, max, format = math.sqrt, math.acos, math.min, math.max, string.format
local setmetatable, type = setmetatable, type

local Vector3, get, statics = require("bridge.valuetype")()
local kEpsilon = 1e-5

local function new(x, y, z) return setmetatable({ x = x or 0, y = y or 0, z = z or 0 }, Vector3) end
Vector3.New = new

statics.zero = function() return new(0, 0, 0) end
statics.one = function() return new(1, 1, 1) end
statics.up = function() return new(0, 1, 0) end
statics.down = function() return new(0, -1, 0) end
statics.left = function() return new(-1, 0, 0) end
statics.right = function() return new(1, 0, 0) end
statics.forward = function() return new(0, 0, 1) end
statics.back = function() return new(0, 0, -1) end

function Vector3:Set(x, y, z) self.x, self.y, self.z = x or 0, y or 0, z or 0; return self end
function Vector3:Get() return self.x, self.y, self.z end
function Vector3:Clone() return new(self.x, self.y, self.z) end
function Vector3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vector3.Cross(a, b) return new(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x) end
function Vector3.SqrMagnitude(v) return v.x * v.x + v.y * v.y + v.z * v.z end
function Vector3.Magnitude(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z) end
function Vector3.Distance(a, b)
  local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
  return sqrt(dx * dx + dy * dy + dz * dz)
end
function Vector3.LerpUnclamped(a, b, t)
  return new(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end
function Vector3.Lerp(a, b, t) return Vector3.LerpUnclamped(a, b, min(max(t, 0), 1)) end
function Vector3.Scale(a, b) return new(a.x * b.x, a.y * b.y, a.z * b.z) end
function Vector3.Max(a, b) return new(max(a.x, b.x), max(a.y, b.y), max(a.z, b.z)) end
function Vector3.Min(a, b) return new(min(a.x, b.x), min(a.y, b.y), min(a.z, b.z)) end
-- In place: the vector itself, scaled to length 1 (zero stays zero).
function Vector3:Normalize()
  local m = Vector3.Magnitude(self)
  if m > kEpsilon then self.x, self.y, self.z = self.x / m, self.y / m, self.z / m
  else self.x, self.y, self.z = 0, 0, 0 end
  return self
end
function Vector3.Normalized(v) return v:Clone():Normalize() end
-- Degrees between two directions.
function Vector3.Angle(a, b)
  local d = sqrt(Vector3.SqrMagnitude(a) * Vector3.SqrMagnitude(b))
  if d < 1e-15 then return 0 end
  return acos(min(max(Vector3.Dot(a, b) / d, -1), 1)) * 57.29577951308232
end
function Vector3.ClampMagnitude(v, length)
  local m = Vector3.Magnitude(v)
  if m > length then return v * (length / m) end
  return v:Clone()
end
function Vector3.MoveTowards(current, target, maxDelta)
  local d = target - current
  local m = Vector3.Magnitude(d)
  if m <= maxDelta or m < kEpsilon then return target:Clone() end
  return current + d * (maxDelta / m)
end
function Vector3.Project(v, normal)
  local n = Vector3.SqrMagnitude(normal)
  if n < 1e-15 then return new(0, 0, 0) end
  return normal * (Vector3.Dot(v, normal) / n)
end
function Vector3.Equals(a, b) return a.x == b.x and a.y == b.y and a.z == b.z end

get.magnitude = Vector3.Magnitude
get.sqrMagnitude = Vector3.SqrMagnitude
get.normalized = Vector3.Normalized

Vector3.__add = function(a, b) return new(a.x + b.x, a.y + b.y, a.z + b.z) end
Vector3.__sub = function(a, b) return new(a.x - b.x, a.y - b.y, a.z - b.z) end
Vector3.__mul = function(a, b)
  if type(a) == "number" then return new(a * b.x, a * b.y, a * b.z) end
  if type(b) == "number" then return new(a.x * b, a.y * b, a.z * b) end
  return new(a.x * b.x, a.y * b.y, a.z * b.z)
end
Vector3.__div = function(a, d) return new(a.x / d, a.y / d, a.z / d) end
Vector3.__unm = function(a) return new(-a.x, -a.y, -a.z) end
-- Close enough counts as equal, as game code comparing positions expects.
Vector3.__eq = function(a, b) return Vector3.SqrMagnitude(a - b) < 1e-10 end
Vector3.__tostring = function(v) return format("(%s, %s, %s)", v.x, v.y, v.z) end

return Vector3
