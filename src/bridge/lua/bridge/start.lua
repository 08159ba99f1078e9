-- The bridge's entry script, run when the host starts the Lua state (read through the file reader as
-- "bridge/start"). It defines the value types and the beat tables, and hands the value-type metatables and
-- the beat entry points to the host side of the bridge.
local native = require "bridge.native"

Vector2 = require "bridge.vector2"
Vector3 = require "bridge.vector3"
Vector4 = require "bridge.vector4"
Quaternion = require "bridge.quaternion"
Color = require "bridge.color"
for _, name in ipairs({ "Vector2", "Vector3", "Vector4", "Quaternion", "Color" }) do
  native.setValueType(name, _G[name])
end

local Beat = require "bridge.beat"
UpdateBeat = Beat.New("UpdateBeat")
LateUpdateBeat = Beat.New("LateUpdateBeat")
FixedUpdateBeat = Beat.New("FixedUpdateBeat")

-- The entries run whatever table the globals hold when the beat comes, so game scripts may put their own
-- beat objects (with a Call method) in place. The frame's times are left on the beat table for handlers that
-- want them without asking the engine.
local function update(deltaTime, unscaledDeltaTime)
  local beat = UpdateBeat
  beat.deltaTime, beat.unscaledDeltaTime = deltaTime, unscaledDeltaTime
  beat:Call()
end

local function lateUpdate()
  LateUpdateBeat:Call()
end

local function fixedUpdate(fixedDeltaTime)
  local beat = FixedUpdateBeat
  beat.fixedDeltaTime = fixedDeltaTime
  beat:Call()
end

native.setBeatEntries(update, lateUpdate, fixedUpdate)
