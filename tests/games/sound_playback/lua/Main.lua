-- Music and pooled effects as scripts drive them, run headless with --dt 0.02 (SDL's dummy audio driver).
-- Ends with status 0 when every check held, 3 otherwise.
local failures = 0
local function check(ok, what)
  if ok then
    Util.Log("ok: " .. what)
  else
    failures = failures + 1
    Util.LogError("FAIL: " .. what)
  end
end
local function near(a, b) return a ~= nil and math.abs(a - b) < 0.01 end

-- Before Init there is no music source: the operations say so.
local ok, err = pcall(SoundManager.PlaySound, "click", 1, Vector3.New(0, 0, 0))
check(not ok and tostring(err):find("SoundManager.Init", 1, true) ~= nil, "PlaySound before Init is refused: " .. tostring(err))

local camera = Engine.SceneObject.New("UICamera")
SoundManager.Init()
SoundManager.Init()
local music = camera:GetComponent("AudioSource")
check(music ~= nil, "Init put the music source on UICamera")

SoundManager.PlayBacksound("bgm_title", true)
check(music.clip ~= nil and music.clip.name == "bgm_title", "the title music plays")
check(music.isPlaying and music.loop, "the music loops")
check(near(music.clip.length, 1), "the music clip is 1 s long")
SoundManager.SetBackMusicVolume(0.5)
check(near(music.volume, 0.5), "SetBackMusicVolume sets the music volume")
SoundManager.SetSoundVolume(0.25)
check(near(SoundManager.volume, 0.25), "SetSoundVolume keeps the effect volume")
SoundManager.volume = 0.75
check(near(SoundManager.volume, 0.75), "scripts write the volume field")

check(near(SoundManager.PlaySound("click", 0.6, Vector3.New(1, 2, 3)), 0.5), "PlaySound gives the clip's length")
check(near(SoundManager.PlaySound("jingle", 1, Vector3.New(0, 0, 0)), 0.75), "an OGG effect gives its length")
check(SoundManager.PlaySound("no_such_sound", 1, Vector3.New(0, 0, 0)) == 0, "PlaySound of a missing clip gives 0")
check(SoundManager.PlaySound("broken", 1, Vector3.New(0, 0, 0)) == 0, "PlaySound of an undecodable clip gives 0")
check(camera.transform.childCount == 2, "an effect source each was made")
local effect = camera.transform:GetChild(0):GetComponent("AudioSource")
check(effect.sceneObject.name == "One shot audio", "the effect object is named One shot audio")
check(near(effect.volume, 0.6) and near(effect.spatialBlend, 1), "the effect plays at its volume, fully positional")
check(near(effect.transform.position.x, 1) and near(effect.transform.position.z, 3), "the effect plays at its position")
check(effect.isPlaying, "the effect plays")

local click = SoundManager.LoadAudioClip("click")
check(click == SoundManager.LoadAudioClip("click"), "a clip is cached by name")
local overlapping = SoundManager.PlayClipAtPoint(click, Vector3.New(0, 0, 0))
check(overlapping ~= effect and camera.transform.childCount == 3, "an overlapping effect gets a new source")
check(near(overlapping.volume, 1), "PlayClipAtPoint without a volume plays at 1")

local start = Engine.Time.time
local phase = "waiting"
local function finish()
  UpdateBeat:Remove(finish)
  Util.Log("sound checks done, " .. failures .. " failed")
  Engine.Application.Quit(failures == 0 and 0 or 3)
end
local function watch()
  local elapsed = Engine.Time.time - start
  if phase == "waiting" and not effect.isPlaying and not overlapping.isPlaying and elapsed > 0.8 then
    -- Both came back to the pool in the order they ended: the first effect is reused first.
    phase = "done"
    UpdateBeat:Remove(watch)
    local again = SoundManager.PlayClipAtPoint(click, Vector3.New(0, 0, 0))
    check(again == effect, "the source that returned first is reused first")
    check(SoundManager.PlayClipAtPoint(click, Vector3.New(0, 0, 0)) == overlapping, "then the next one")
    check(camera.transform.childCount == 3, "no source was made for them")
    SoundManager.PlayBacksound("title_bgm_title_remix", true)
    check(music.clip.name == "bgm_title" and music.time > 0, "a name holding the clip's keeps the music going")
    SoundManager.PlayBacksound("bgm_title", false)
    check(music.clip == nil and not music.isPlaying, "canPlay false stops the music")
    UpdateBeat:Add(finish)
  elseif elapsed > 3 then
    check(false, "the effects came back within 3 s")
    UpdateBeat:Remove(watch)
    UpdateBeat:Add(finish)
  end
end
UpdateBeat:Add(watch)
