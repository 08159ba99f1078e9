-- Beat tables: ordered handler lists that the host's frame-beat dispatcher runs every frame (UpdateBeat),
-- after every frame (LateUpdateBeat) and every physics step (FixedUpdateBeat).
--
--   UpdateBeat:Add(func [, self])     handlers run in the order added, as func(self) or func()
--   UpdateBeat:Remove(func [, self])
--
-- Adding a (func, self) pair that is already there changes nothing. A handler added while the beat runs
-- starts with the next beat; a handler removed while it runs is not called after its removal. A failing
-- handler does not keep the others from running: the first error (with its traceback) is raised once all of
-- them ran, and the next beat runs normally.
local setmetatable, type, error, xpcall, traceback = setmetatable, type, error, xpcall, debug.traceback

local Beat = {}
Beat.__index = Beat

function Beat.New(name)
  return setmetatable({ name = name, handlers = {}, count = 0, running = 0, dirty = false }, Beat)
end

local function find(beat, func, self)
  local list = beat.handlers
  for i = 1, beat.count do
    local h = list[i]
    if not h.removed and h.func == func and h.self == self then return i end
  end
  return nil
end

local function compact(beat)
  local list, n = beat.handlers, 0
  for i = 1, beat.count do
    local h = list[i]
    if not h.removed then
      n = n + 1
      list[n] = h
    end
  end
  for i = n + 1, beat.count do list[i] = nil end
  beat.count, beat.dirty = n, false
end

function Beat:Add(func, self_)
  if type(func) ~= "function" then
    error("bad argument #1 to '" .. self.name .. ":Add' (function expected, got " .. type(func) .. ")", 2)
  end
  if find(self, func, self_) then return end
  self.count = self.count + 1
  self.handlers[self.count] = { func = func, self = self_ }
end

function Beat:Remove(func, self_)
  local i = find(self, func, self_)
  if i == nil then return end
  self.handlers[i].removed = true
  if self.running > 0 then self.dirty = true else compact(self) end
end

function Beat:Count()
  local n = 0
  for i = 1, self.count do
    if not self.handlers[i].removed then n = n + 1 end
  end
  return n
end

function Beat:Clear()
  for i = 1, self.count do self.handlers[i].removed = true end
  if self.running > 0 then self.dirty = true else compact(self) end
end

-- Runs the handlers present when the beat starts.
function Beat:Call()
  local list, n, failure = self.handlers, self.count, nil
  self.running = self.running + 1
  for i = 1, n do
    local h = list[i]
    if not h.removed then
      local ok, err
      if h.self ~= nil then ok, err = xpcall(h.func, traceback, h.self) else ok, err = xpcall(h.func, traceback) end
      if not ok and failure == nil then failure = err end
    end
  end
  self.running = self.running - 1
  if self.dirty and self.running == 0 then compact(self) end
  if failure ~= nil then error(failure, 0) end
end

return Beat
