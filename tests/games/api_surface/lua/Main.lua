-- Engine kinds scripts reach by name: the ones bound at boot, the ones bound when a script first names them,
-- the enumerations, the date-time value, the settings that hold their values and the kinds that only keep
-- state in a 2D engine. Quits with 0 when every check held, 3 otherwise.
local failures = 0
local function check(ok, what)
  if not ok then
    failures = failures + 1
    Util.LogError("FAIL " .. what)
  end
end
local function near(a, b) return math.abs(a - b) < 1e-5 end

-- Any metatable or class table the bridge made for a class, found by the name it carries.
local function madeFor(fullName)
  for _, v in pairs(debug.getregistry()) do
    if type(v) == "table" and (rawget(v, "__name") == fullName or rawget(v, "__fullname") == fullName) then
      return true
    end
  end
  return false
end

-- bound on first use
check(rawget(Engine, "Light") ~= nil and rawget(Engine, "QualitySettings") ~= nil, "boot binds the light and settings")
for _, name in ipairs({"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                       "CharacterController", "SkinWeights", "RenderTexture", "Animation", "AnimationClip",
                       "AnimationState"}) do
  check(rawget(Engine, name) == nil, name .. " is not bound at boot")
end
check(not madeFor("Engine.Rigidbody"), "no rigid body class table or metatable before first use")
local Rigidbody = Engine.Rigidbody
check(Rigidbody ~= nil and rawget(Engine, "Rigidbody") == Rigidbody, "naming the rigid body binds it")
check(madeFor("Engine.Rigidbody"), "its class table exists after first use")
check(ClassType("CharacterController") == Engine.CharacterController, "ClassType binds on first use too")
local body = Engine.SceneObject.New("body"):AddComponent("Rigidbody")
body.mass = 2.5
body:AddForce(Vector3.New(5, 0, 0))
check(near(body.mass, 2.5) and near(body.velocity.x, 2), "rigid body members after first use")
Util.Log("PASS bound on first use")

-- enumerations
local function same(enum, want)
  for k, v in pairs(want) do
    if enum[k] ~= v then return false end
  end
  return true
end
check(same(Engine.CameraClearFlags, {Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4}), "CameraClearFlags")
check(same(Engine.LightType, {Spot = 0, Directional = 1, Point = 2, Area = 3}), "LightType")
check(same(Engine.Space, {World = 0, Self = 1}), "Space")
check(same(Engine.AnimationBlendMode, {Blend = 0, Additive = 1}), "AnimationBlendMode")
check(same(Engine.QueueMode, {CompleteOthers = 0, PlayNow = 2}), "QueueMode")
check(same(Engine.PlayMode, {StopSameLayer = 0, StopAll = 4}), "PlayMode")
check(same(Engine.WrapMode, {Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8}), "WrapMode")
check(not pcall(function() Engine.WrapMode.Loop = 3 end), "enumerations are read-only")
local cam = Engine.SceneObject.New("cam"):AddComponent("Camera")
cam.clearFlags = Engine.CameraClearFlags.SolidColor
check(cam.clearFlags == Engine.CameraClearFlags.SolidColor, "a camera takes its clear flags")
local mover = Engine.SceneObject.New("mover").transform
mover.eulerAngles = Vector3.New(0, 0, 90)
mover:Translate(Vector3.New(1, 0, 0), Engine.Space.World)
check(near(mover.position.x, 1) and near(mover.position.y, 0), "Translate along the world's axes")
mover:Translate(Vector3.New(1, 0, 0), Engine.Space.Self)
check(near(mover.position.x, 1) and near(mover.position.y, 1), "Translate along its own axes")
Util.Log("PASS enumerations")

-- date and time
local t = DateTime.Parse("2024-02-28 23:30:15")
check(t.Year == 2024 and t.Month == 2 and t.Day == 28 and t.Hour == 23 and t.Minute == 30 and t.Second == 15, "Parse fields")
local later = t:AddHours(1)
check(later:ToString() == "2024-02-29 00:30:15", "AddHours crosses into a leap day")
check(later:ToString("dd/MM/yy h:mm tt") == "29/02/24 12:30 AM", "custom format")
check(t:AddMonths(12):ToString("yyyy-MM-dd") == "2025-02-28" and DateTime.New(2024, 1, 31):AddMonths(1).Day == 29,
  "AddMonths clamps the day")
check(t:CompareTo(later) == -1 and later:CompareTo(t) == 1 and DateTime.Compare(t, DateTime.Parse("2024-02-28T23:30:15")) == 0,
  "compare")
check(near(later:SecondsSince(t), 3600), "difference in seconds")
check(DateTime.New(2024, 3, 1).DayOfWeek == 5 and DateTime.New(2024, 12, 31).DayOfYear == 366, "weekday and day of year")
check(near(DateTime.New(1970, 1, 2).UnixSeconds, 86400), "seconds since 1970")
check(DateTime.Parse("2024-05-06T07:08:09.250Z").Millisecond == 250, "fractional seconds")
check(DateTime.TryParse("2023-02-29") == nil and DateTime.TryParse("soon") == nil, "TryParse refuses bad dates")
local ok, err = pcall(DateTime.Parse, "2024-13-01")
check(not ok and tostring(err):find("is not a date and time", 1, true), "Parse names its refusal")
check(not pcall(DateTime.New, 2023, 2, 29), "New checks the day")
check(DateTime.Now.Year >= 2024 and DateTime.Today.Hour == 0, "clock values")
Util.Log("PASS date and time")

-- quality and render settings
local Q, R = Engine.QualitySettings, Engine.RenderSettings
Q.SetQualityLevel(1)
Q.vSyncCount = 0
Q.antiAliasing = 4
Q.shadowDistance = 12.5
check(Q.GetQualityLevel() == 1 and Q.vSyncCount == 0 and Q.antiAliasing == 4 and near(Q.shadowDistance, 12.5),
  "quality settings hold their values")
Q.SetQualityLevel(99)
check(Q.GetQualityLevel() == #Q.names - 1, "the level is clamped to the named levels")
R.fog = true
R.fogDensity = 0.25
R.fogColor = Color.New(1, 0, 0, 1)
check(R.fog == true and near(R.fogDensity, 0.25) and near(R.fogColor.r, 1) and near(R.fogColor.g, 0),
  "render settings hold their values")
Util.Log("PASS quality and render settings")

-- shaders
local hole = Engine.Shader.Find("UI/RectHole")
check(hole ~= nil and hole.name == "UI/RectHole" and Engine.Shader.Find("UI/RectHole") == hole, "Find a built-in shader")
check(Engine.Shader.Find("UI/CircleHole").name == "UI/CircleHole" and Engine.Shader.Find("UI/Default") ~= nil,
  "the other built-in shaders")
check(Engine.Shader.Find("Standard") == nil, "an unknown shader is nil")
local mat = Engine.Material.New("UI/Default")
mat.shader = Engine.Shader.Find("UI/CircleHole")
check(mat.shader == "UI/CircleHole", "a material takes a shader object")
Util.Log("PASS shaders")

-- state-only kinds
local thing = Engine.SceneObject.New("thing")
local light = thing:AddComponent("Light")
light.type = Engine.LightType.Spot
light.intensity = 3
light.enabled = false
check(light.type == 0 and near(light.intensity, 3) and light.enabled == false, "light state")
local box = thing:AddComponent("BoxCollider")
box.size = Vector3.New(2, 3, 4)
box.isTrigger = true
check(near(box.size.z, 4) and box.isTrigger and box.enabled, "box collider state")
local sphere = thing:AddComponent("SphereCollider")
sphere.radius = -1
check(sphere.radius == 0, "a sphere's radius is never negative")
local capsule = thing:AddComponent("CapsuleCollider")
capsule.direction = 2
capsule.height = 3
check(capsule.direction == 2 and near(capsule.height, 3), "capsule collider state")
local mesh = thing:AddComponent("MeshCollider")
mesh.convex = true
check(mesh.convex and thing:GetComponent("Collider") ~= nil, "mesh collider state, found as a collider")
local walker = Engine.SceneObject.New("walker")
local controller = walker:AddComponent("CharacterController")
controller:Move(Vector3.New(0, 2, 0))
check(near(walker.transform.position.y, 2) and controller.isGrounded == false, "Move moves the walker")
local skin = thing:AddComponent("SkinnedMeshRenderer")
skin.quality = Engine.SkinWeights.TwoBones
skin.sortingOrder = 7
check(skin.quality == 2 and skin.sortingOrder == 7 and skin.isVisible == false, "skinned mesh renderer state")
check(not pcall(function() skin.quality = 3 end), "quality takes only skin-weight values")
Util.Log("PASS state-only kinds")

-- render textures
local rt = Engine.RenderTexture.New(64, 32)
check(rt.width == 64 and rt.height == 32 and rt:IsCreated(), "a render texture of a size")
local shooter = Engine.SceneObject.New("shooter"):AddComponent("Camera")
shooter.backgroundColor = Color.New(1, 0, 0, 1)
shooter.targetTexture = rt
check(shooter.targetTexture == rt and shooter.pixelWidth == 64 and shooter.pixelHeight == 32, "a camera targets it")
shooter:Render()
local px = rt:GetPixel(10, 10)
check(near(px.r, 1) and near(px.g, 0) and near(px.a, 1), "Render draws the camera into the texture")
check(not pcall(Engine.RenderTexture.New, 0, 10), "a render texture needs a size")
Util.Log("PASS render textures")

-- standard library and bridge kinds
local list = ObjectList.New()
local a, b = Engine.SceneObject.New("a"), Engine.SceneObject.New("b")
list:Add(a)
list:Add(b)
list:Insert(0, b)
check(list.Count == 3 and list:get_Item(0) == b and list:IndexOf(a) == 1 and list:Contains(a), "ObjectList order")
check(list:Remove(b) and list.Count == 2 and list:get_Item(0) == a, "Remove takes the first match")
check(not pcall(function() list:get_Item(2) end) and not pcall(function() list:Add("text") end), "ObjectList refuses")
local dict = ObjectDictionary.New()
dict:Add("hero", b)
dict:set_Item("when", DateTime.New(2020, 1, 1))
check(dict:get_Item("hero") == b and dict:get_Item("when").Year == 2020 and dict:get_Item("none") == nil
      and dict.Count == 2 and dict:ContainsKey("hero"), "ObjectDictionary")
check(not pcall(function() dict:Add("hero", b) end), "Add refuses a key present already")
local panel = Engine.SceneObject.New("panel")
local img = panel:AddComponent("Image")
local ui = panel:GetComponent("UIBehaviour")
check(ui == img and panel:GetComponent("ScriptBehaviour") == img and ui:IsActive() and not ui:IsDestroyed(),
      "widgets are user-interface and script behaviours")
img.enabled = false
check(not ui:IsActive(), "IsActive follows enabled")
local press = Engine.PointerEventData.New()
check(press.used == false, "a new event is unused")
press:Use()
check(press.used, "Use marks it used")
press:Reset()
check(press.used == false, "Reset clears it (the abstract event-data record)")
local base = Engine.BaseEventData.New()
local es = Engine.SceneObject.New("events"):AddComponent("EventSystem")
base.selectedObject = panel
check(base.selectedObject == panel and Engine.PointerEventData.New().selectedObject == panel,
      "the base event-data record reads the event system's selection")
local cipher = SymmetricCipher.New("0123456789abcdef", "fedcba9876543210")
local sealed = cipher:Encrypt("hello hearth")
local hex = sealed:gsub(".", function(ch) return string.format("%02x", ch:byte()) end)
check(hex == "1a4e9f9a9c04687ea5f6ca740137b880" and cipher:Decrypt(sealed) == "hello hearth", "AES-CBC with PKCS#7")
check(cipher.KeySize == 128 and cipher.BlockSize == 128 and cipher.IV == "fedcba9876543210", "cipher facts")
check(not pcall(SymmetricCipher.New, "short", "fedcba9876543210") and not pcall(function() cipher:Decrypt("x") end),
      "a cipher refuses a bad key and a broken ciphertext")
Engine.GUIUtility.systemCopyBuffer = "copied text"
Engine.GUIUtility.hotControl = 12
check(Engine.GUIUtility.systemCopyBuffer == "copied text" and Engine.GUIUtility.hotControl == 12,
      "the copy buffer and control ids hold their values")
local node = Engine.SceneObject.New("node").transform
check(node:GetSiblingIndex() ~= 42, "before injection")
LuaInjection.Inject("Engine.Transform", "GetSiblingIndex", function(self) return self == node and 42 or -1 end,
                    InjectType.Replace)
check(node:GetSiblingIndex() == 42, "Replace puts a script function in the method's place")
local order = {}
LuaInjection.Inject("DateTime", "IsLeapYear", function(y) order[#order + 1] = "before " .. y end, InjectType.Before)
check(DateTime.IsLeapYear(2024) == true and order[1] == "before 2024", "Before runs first, the method still answers")
LuaInjection.Inject("Engine.Transform", "IsChildOf", function(self, other) order[#order + 1] = "after" end, InjectType.After)
check(node:IsChildOf(node) == true and order[2] == "after", "After keeps the method's result")
LuaInjection.Restore("Engine.Transform", "GetSiblingIndex")
LuaInjection.Restore("DateTime", "IsLeapYear")
LuaInjection.Restore("Engine.Transform", "IsChildOf")
check(node:GetSiblingIndex() ~= 42 and DateTime.IsLeapYear(2023) == false and #order == 2, "Restore puts the methods back")
check(not pcall(LuaInjection.Inject, "Nope", "X", print) and not pcall(LuaInjection.Inject, "Engine.Transform", "Nope", print)
      and not pcall(LuaInjection.Inject, "Engine.Transform", "GetSiblingIndex", 5), "Inject names what it cannot find")
Util.Log("PASS injection")
Debugger.Log("api surface logger", 3, true)
Debugger.useLog = false
Debugger.LogError("muted logger line")
Debugger.useLog = true

Engine.Object.Destroy(a)
StartCoroutine(function()
  local start = Engine.Time.time
  while list:get_Item(0) ~= nil and Engine.Time.time - start < 2 do WaitForEndOfFrame() end
  check(list:get_Item(0) == nil and list.Count == 2, "a destroyed object reads as nil")
  Util.Log("PASS standard library kinds")
  Util.Log("api surface checks done, " .. failures .. " failed")
  Engine.Application.Quit(failures == 0 and 0 or 3)
end)
