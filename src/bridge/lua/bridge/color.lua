-- Color: r, g, b, a (numbers, 0..1). Values of this metatable cross into the host as Color.
local min, max, format = math.min, math.max, string.format
local setmetatable, type = setmetatable, type

local Color, get, statics = require("bridge.valuetype")()

local function new(r, g, b, a) return setmetatable({ r = r or 0, g = g or 0, b = b or 0, a = a or 1 }, Color) end
Color.New = new

local named = {
  white = { 1, 1, 1, 1 }, black = { 0, 0, 0, 1 }, red = { 1, 0, 0, 1 }, green = { 0, 1, 0, 1 },
  blue = { 0, 0, 1, 1 }, yellow = { 1, 0.92156863, 0.015686275, 1 }, cyan = { 0, 1, 1, 1 },
  magenta = { 1, 0, 1, 1 }, gray = { 0.5, 0.5, 0.5, 1 }, grey = { 0.5, 0.5, 0.5, 1 }, clear = { 0, 0, 0, 0 },
}
for name, c in pairs(named) do
  statics[name] = function() return new(c[1], c[2], c[3], c[4]) end
end

function Color:Set(r, g, b, a) self.r, self.g, self.b, self.a = r or 0, g or 0, b or 0, a or 1; return self end
function Color:Get() return self.r, self.g, self.b, self.a end
function Color:Clone() return new(self.r, self.g, self.b, self.a) end
function Color.LerpUnclamped(x, y, t)
  return new(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t)
end
function Color.Lerp(x, y, t) return Color.LerpUnclamped(x, y, min(max(t, 0), 1)) end
function Color.Equals(x, y) return x.r == y.r and x.g == y.g and x.b == y.b and x.a == y.a end

get.grayscale = function(c) return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b end

Color.__add = function(x, y) return new(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a) end
Color.__sub = function(x, y) return new(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a) end
Color.__mul = function(x, y)
  if type(x) == "number" then return new(x * y.r, x * y.g, x * y.b, x * y.a) end
  if type(y) == "number" then return new(x.r * y, x.g * y, x.b * y, x.a * y) end
  return new(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a)
end
Color.__div = function(x, d) return new(x.r / d, x.g / d, x.b / d, x.a / d) end
Color.__eq = function(x, y)
  local dr, dg, db, da = x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a
  return dr * dr + dg * dg + db * db + da * da < 1e-10
end
Color.__tostring = function(c) return format("RGBA(%s, %s, %s, %s)", c.r, c.g, c.b, c.a) end

return Color
