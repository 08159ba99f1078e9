-- Vector4: x, y, z, w (numbers). Values of this metatable cross into the host as Vector4.
local sqrt, min, max, format = math.sqrt, math.min, math.max, string.format
local setmetatable, type = setmetatable, type

local Vector4, get, statics = require("bridge.valuetype")()

local function new(x, y, z, w) return setmetatable({ x = x or 0, y = y or 0, z = z or 0, w = w or 0 }, Vector4) end
Vector4.New = new

statics.zero = function() return new(0, 0, 0, 0) end
statics.one = function() return new(1, 1, 1, 1) end

function Vector4:Set(x, y, z, w) self.x, self.y, self.z, self.w = x or 0, y or 0, z or 0, w or 0; return self end
function Vector4:Get() return self.x, self.y, self.z, self.w end
function Vector4:Clone() return new(self.x, self.y, self.z, self.w) end
function Vector4.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Vector4.SqrMagnitude(v) return Vector4.Dot(v, v) end
function Vector4.Magnitude(v) return sqrt(Vector4.Dot(v, v)) end
function Vector4.Distance(a, b) return Vector4.Magnitude(a - b) end
function Vector4.LerpUnclamped(a, b, t)
  return new(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
end
function Vector4.Lerp(a, b, t) return Vector4.LerpUnclamped(a, b, min(max(t, 0), 1)) end
function Vector4.Scale(a, b) return new(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w) end
function Vector4:Normalize()
  local m = Vector4.Magnitude(self)
  if m > 1e-5 then self.x, self.y, self.z, self.w = self.x / m, self.y / m, self.z / m, self.w / m
  else self.x, self.y, self.z, self.w = 0, 0, 0, 0 end
  return self
end
function Vector4.Normalized(v) return v:Clone():Normalize() end

get.magnitude = Vector4.Magnitude
get.sqrMagnitude = Vector4.SqrMagnitude
get.normalized = Vector4.Normalized

Vector4.__add = function(a, b) return new(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w) end
Vector4.__sub = function(a, b) return new(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w) end
Vector4.__mul = function(a, b)
  if type(a) == "number" then return new(a * b.x, a * b.y, a * b.z, a * b.w) end
  if type(b) == "number" then return new(a.x * b, a.y * b, a.z * b, a.w * b) end
  return Vector4.Scale(a, b)
end
Vector4.__div = function(a, d) return new(a.x / d, a.y / d, a.z / d, a.w / d) end
Vector4.__unm = function(a) return new(-a.x, -a.y, -a.z, -a.w) end
Vector4.__eq = function(a, b) return Vector4.SqrMagnitude(a - b) < 1e-10 end
Vector4.__tostring = function(v) return format("(%s, %s, %s, %s)", v.x, v.y, v.z, v.w) end

return Vector4
