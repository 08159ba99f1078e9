-- Quaternion: x, y, z, w (numbers). Values of this metatable cross into the host as Quaternion. Euler angles
-- are in degrees and apply z, then x, then y, as the engine's transforms do.
local sqrt, sin, cos, asin, atan2, acos, abs, min, max, format =
  math.sqrt, math.sin, math.cos, math.asin, math.atan2, math.acos, math.abs, math.min, math.max, string.format
local setmetatable, type, getmetatable = setmetatable, type, getmetatable

local Quaternion, get, statics = require("bridge.valuetype")()
local kDeg2Rad, kRad2Deg = math.pi / 180, 180 / math.pi

local function new(x, y, z, w) return setmetatable({ x = x or 0, y = y or 0, z = z or 0, w = w or 1 }, Quaternion) end
Quaternion.New = new

statics.identity = function() return new(0, 0, 0, 1) end

local function mul(a, b)
  return new(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
             a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
             a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
             a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end

function Quaternion:Set(x, y, z, w) self.x, self.y, self.z, self.w = x or 0, y or 0, z or 0, w or 1; return self end
function Quaternion:Get() return self.x, self.y, self.z, self.w end
function Quaternion:Clone() return new(self.x, self.y, self.z, self.w) end
function Quaternion.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end

-- Euler(x, y, z) or Euler(vector3), in degrees.
function Quaternion.Euler(x, y, z)
  if type(x) == "table" then x, y, z = x.x, x.y, x.z end
  local hx, hy, hz = (x or 0) * kDeg2Rad * 0.5, (y or 0) * kDeg2Rad * 0.5, (z or 0) * kDeg2Rad * 0.5
  local qx, qy, qz = new(sin(hx), 0, 0, cos(hx)), new(0, sin(hy), 0, cos(hy)), new(0, 0, sin(hz), cos(hz))
  return mul(mul(qy, qx), qz)
end

function Quaternion.AngleAxis(angle, axis)
  local m = sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z)
  if m < 1e-15 then return new(0, 0, 0, 1) end
  local h = angle * kDeg2Rad * 0.5
  local s = sin(h) / m
  return new(axis.x * s, axis.y * s, axis.z * s, cos(h))
end

function Quaternion.Inverse(q) return new(-q.x, -q.y, -q.z, q.w) end

function Quaternion:Normalize()
  local m = sqrt(Quaternion.Dot(self, self))
  if m < 1e-15 then return self:Set(0, 0, 0, 1) end
  self.x, self.y, self.z, self.w = self.x / m, self.y / m, self.z / m, self.w / m
  return self
end
function Quaternion.Normalized(q) return q:Clone():Normalize() end

-- Degrees between two rotations.
function Quaternion.Angle(a, b)
  local d = min(abs(Quaternion.Dot(a, b)), 1)
  return d > 0.999999 and 0 or acos(d) * 2 * kRad2Deg
end

function Quaternion.Slerp(a, b, t)
  t = min(max(t, 0), 1)
  local d = Quaternion.Dot(a, b)
  local bx, by, bz, bw = b.x, b.y, b.z, b.w
  if d < 0 then d, bx, by, bz, bw = -d, -bx, -by, -bz, -bw end
  local s0, s1
  if d > 0.9995 then
    s0, s1 = 1 - t, t
  else
    local theta = acos(d)
    local st = sin(theta)
    s0, s1 = sin((1 - t) * theta) / st, sin(t * theta) / st
  end
  return new(a.x * s0 + bx * s1, a.y * s0 + by * s1, a.z * s0 + bz * s1, a.w * s0 + bw * s1):Normalize()
end

function Quaternion.Lerp(a, b, t)
  t = min(max(t, 0), 1)
  local s = Quaternion.Dot(a, b) < 0 and -1 or 1
  return new(a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
             a.w + (s * b.w - a.w) * t):Normalize()
end

local function wrap(d)
  d = d % 360
  if d < 0 then d = d + 360 end
  return d
end

-- The Euler angles (degrees, each in [0, 360)) that Euler() turns back into this rotation.
function Quaternion.ToEulerAngles(q)
  local x, y, z, w = q.x, q.y, q.z, q.w
  local sinX = 2 * (w * x - y * z)
  local ex, ey, ez
  if abs(sinX) >= 0.9999 then
    ex = sinX > 0 and 90 or -90
    ey = atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z)) * kRad2Deg
    ez = 0
  else
    ex = asin(sinX) * kRad2Deg
    ey = atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y)) * kRad2Deg
    ez = atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z)) * kRad2Deg
  end
  return Vector3.New(wrap(ex), wrap(ey), wrap(ez))
end

-- Rotates a vector: q * v.
function Quaternion.MulVec3(q, v)
  local tx, ty, tz = 2 * (q.y * v.z - q.z * v.y), 2 * (q.z * v.x - q.x * v.z), 2 * (q.x * v.y - q.y * v.x)
  return Vector3.New(v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
                     v.z + q.w * tz + (q.x * ty - q.y * tx))
end

get.eulerAngles = Quaternion.ToEulerAngles
get.normalized = Quaternion.Normalized

Quaternion.__mul = function(a, b)
  if getmetatable(b) == Quaternion then return mul(a, b) end
  return Quaternion.MulVec3(a, b)
end
Quaternion.__eq = function(a, b) return Quaternion.Dot(a, b) > 0.999999 end
Quaternion.__tostring = function(q) return format("(%s, %s, %s, %s)", q.x, q.y, q.z, q.w) end

return Quaternion
