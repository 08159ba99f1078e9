---@meta
-- Hearth's script API for the Lua language server, written by `hearth api --format luals` from the
-- classes the program registers (`make docs`; do not edit by hand). Put this file on the server's
-- library path (workspace.library) so that editors complete and check game scripts.

---@class Color

---@class Quaternion

---@class Vector2

---@class Vector3

---@class Vector4

Engine = {}

---@class AESUtil
AESUtil = {}

---@param arg1 string|ByteArray
---@return ByteArray
function AESUtil.Decrypt(arg1) end

---@param arg1 string|ByteArray
---@return string
function AESUtil.Decrypt2String(arg1) end

---@param arg1 string|ByteArray
---@return ByteArray
function AESUtil.Encrypt(arg1) end

---@param arg1 string|ByteArray
---@return string
function AESUtil.Encrypt2String(arg1) end

---@return string
function AESUtil.GetFirstHalfKey2Server() end

---@return string
function AESUtil.GetFirstHalfkey() end

---@param arg1? string
function AESUtil.SetSecondHalfKey(arg1) end

---@param arg1? string
function AESUtil.SetSecondHalfKey2Client(arg1) end

---@class AnalyticsParameter
---@field name string read-only
---@field type string read-only
AnalyticsParameter = {}

---@param ... any
---@return AnalyticsParameter
function AnalyticsParameter.New(...) end

---@class AndroidCall : Engine.Behaviour
---@field diamondCount number
AndroidCall = {}

---@return AndroidCall
function AndroidCall.New() end

---@param arg1 string
function AndroidCall:Call(arg1) end

---@param arg1 string
function AndroidCall:LoginResult(arg1) end

---@param arg1 string
function AndroidCall:NotifyServer(arg1) end

---@param arg1 string
function AndroidCall:PayResult(arg1) end

---@param arg1 string
function AndroidCall:UploadHeadImage(arg1) end

---@class AndroidChannel
---@field id string
AndroidChannel = {}

---@class AppInfo
---@field APP_ID string
---@field APP_ID_TOBRISK string
---@field APP_ID_VARNELLE string
---@field APP_NAME_TOBRISK string
---@field APP_NAME_VARNELLE string
---@field DEBUG_MODE boolean
---@field DoBeforeExit boolean
---@field DoExit boolean
---@field language number
---@field versionCode number
---@field versionString string
AppInfo = {}

---@class BaseEventListener : Engine.Behaviour
BaseEventListener = {}

---@class ByteArray
---@field Length number read-only
ByteArray = {}

---@return ByteArray
function ByteArray.New() end

---@param arg1 number
---@return number
function ByteArray:Get(arg1) end

---@param arg1 number
---@param arg2 number
function ByteArray:Set(arg1, arg2) end

---@return string
function ByteArray:ToLuaBytes() end

---@class ByteBuffer
ByteBuffer = {}

---@param ... any
---@return ByteBuffer
function ByteBuffer.New(...) end

---@param arg1 number
function ByteBuffer:BeginWrite(arg1) end

function ByteBuffer:EndWrite() end

function ByteBuffer:Flush() end

---@return ByteArray
function ByteBuffer:GetBuffer() end

---@return number
function ByteBuffer:GetLength() end

---@return boolean
function ByteBuffer:ReadBool() end

---@param arg1 number
---@return string
function ByteBuffer:ReadBuffer(arg1) end

---@return number
function ByteBuffer:ReadByte() end

---@return ByteArray
function ByteBuffer:ReadBytes() end

---@param arg1 number
---@return ByteArray
function ByteBuffer:ReadBytes(arg1) end

---@return number
function ByteBuffer:ReadDouble() end

---@return number
function ByteBuffer:ReadFloat() end

---@return number
function ByteBuffer:ReadInt() end

---@return number
function ByteBuffer:ReadInt16() end

---@return number
function ByteBuffer:ReadLong() end

---@return number
function ByteBuffer:ReadShort() end

---@return Vector3
function ByteBuffer:ReadShortVector3() end

---@return string
function ByteBuffer:ReadString() end

---@return Vector3
function ByteBuffer:ReadVector3() end

---@param arg1 number
function ByteBuffer:Seek(arg1) end

---@return ByteArray
function ByteBuffer:ToBytes() end

---@return string
function ByteBuffer:ToLuaBytes() end

---@param ... any
---@return any
function ByteBuffer:Write(...) end

---@param arg1 boolean
function ByteBuffer:WriteBool(arg1) end

---@param arg1 string|ByteArray
function ByteBuffer:WriteBuffer(arg1) end

---@param arg1 number
function ByteBuffer:WriteByte(arg1) end

---@param arg1 string|ByteArray
function ByteBuffer:WriteBytes(arg1) end

---@param arg1 number
function ByteBuffer:WriteDouble(arg1) end

---@param arg1 number
function ByteBuffer:WriteFloat(arg1) end

---@param arg1 number
function ByteBuffer:WriteInt(arg1) end

---@param arg1 number
function ByteBuffer:WriteInt16(arg1) end

---@param arg1 number
function ByteBuffer:WriteLong(arg1) end

---@param arg1 any
function ByteBuffer:WriteParams(arg1) end

---@param arg1 number
function ByteBuffer:WriteShort(arg1) end

---@param arg1 Vector3
function ByteBuffer:WriteShortVector3(arg1) end

---@param arg1 string|ByteArray
function ByteBuffer:WriteString(arg1) end

---@param arg1 Vector3
function ByteBuffer:WriteVector3(arg1) end

---@class CallAndroid
---@field jo Engine.HostActivity read-only
CallAndroid = {}

---@param arg1 string
function CallAndroid.Charge(arg1) end

---@param arg1 number
function CallAndroid.ChooseHead(arg1) end

---@param arg1 string
function CallAndroid.Consume(arg1) end

function CallAndroid.GamePause() end

---@return Engine.HostActivity
function CallAndroid.GetAndroidJavaObject() end

---@return string
function CallAndroid.GetClipboardContent() end

---@param arg1 string
---@return string
function CallAndroid.GetMetaData(arg1) end

---@return string
function CallAndroid.GetPhoneInfo() end

---@param arg1 string
function CallAndroid.InstallNewVersion(arg1) end

---@param arg1 number
function CallAndroid.Login(arg1) end

---@param arg1 number
function CallAndroid.Logout(arg1) end

function CallAndroid.OpenGooglePlay() end

function CallAndroid.Query() end

---@param arg1 string
---@return boolean
function CallAndroid.SetClipboardContent(arg1) end

function CallAndroid.doBeforeExit() end

function CallAndroid.doExit() end

function CallAndroid.doRestart() end

---@class CircleGuide : GuideBase
---@field r number
CircleGuide = {}

---@return CircleGuide
function CircleGuide.New() end

---@class ClickEffect : Engine.Behaviour
---@field cam Engine.Camera
---@field rect Engine.RectTransform
ClickEffect = {}

---@return ClickEffect
function ClickEffect.New() end

---@class CsvConfig
---@field Count number read-only
---@field datas table
---@field items CsvMap read-only
---@field keys table read-only
---@field csvs CsvMap read-only
CsvConfig = {}

---@param arg1 string
---@param arg2? string
---@return CsvConfig
function CsvConfig.New(arg1, arg2) end

---@param arg1 string
---@param arg2 string
---@return CsvItem
function CsvConfig:FindItem(arg1, arg2) end

---@param arg1 string
---@param arg2 string
---@param arg3 string
---@param arg4 string
---@return CsvItem
function CsvConfig:FindItem2keys(arg1, arg2, arg3, arg4) end

---@param arg1 string
---@param arg2 string
---@return table
function CsvConfig:FindItems(arg1, arg2) end

---@param arg1 number
---@return CsvItem
function CsvConfig:GetItem(arg1) end

---@param arg1 string
---@return number
function CsvConfig:KeyToIndex(arg1) end

---@param arg1 number
---@return CsvItem
function CsvConfig:get_Item(arg1) end

---@class CsvItem
---@field Count number read-only
---@field Keys table read-only
CsvItem = {}

---@param arg1 string
---@return boolean
function CsvItem:ContainsKey(arg1) end

---@param arg1 string
---@return number
function CsvItem:GetFloat(arg1) end

---@param arg1 string
---@return number
function CsvItem:GetInt(arg1) end

---@param arg1 string
---@return string
function CsvItem:GetString(arg1) end

---@param arg1 string
---@return any
function CsvItem:get_Item(arg1) end

---@param arg1 string
---@param arg2 any
function CsvItem:set_Item(arg1, arg2) end

---@class CsvMap
---@field Count number read-only
---@field Keys table read-only
CsvMap = {}

---@param arg1 any
---@return boolean
function CsvMap:ContainsKey(arg1) end

---@param arg1 any
---@return any
function CsvMap:get_Item(arg1) end

---@class DateTime
---@field Date DateTime read-only
---@field Day number read-only
---@field DayOfWeek number read-only
---@field DayOfYear number read-only
---@field Hour number read-only
---@field Millisecond number read-only
---@field Minute number read-only
---@field Month number read-only
---@field Second number read-only
---@field UnixSeconds number read-only
---@field Year number read-only
---@field Now DateTime read-only
---@field Today DateTime read-only
---@field UtcNow DateTime read-only
DateTime = {}

---@param ... any
---@return DateTime
function DateTime.New(...) end

---@param arg1 DateTime
---@param arg2 DateTime
---@return number
function DateTime.Compare(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@return number
function DateTime.DaysInMonth(arg1, arg2) end

---@param arg1 number
---@return boolean
function DateTime.IsLeapYear(arg1) end

---@param arg1 string
---@return DateTime
function DateTime.Parse(arg1) end

---@param arg1 string
---@return DateTime
function DateTime.TryParse(arg1) end

---@param arg1 number
---@return DateTime
function DateTime:AddDays(arg1) end

---@param arg1 number
---@return DateTime
function DateTime:AddHours(arg1) end

---@param arg1 number
---@return DateTime
function DateTime:AddMilliseconds(arg1) end

---@param arg1 number
---@return DateTime
function DateTime:AddMinutes(arg1) end

---@param arg1 number
---@return DateTime
function DateTime:AddMonths(arg1) end

---@param arg1 number
---@return DateTime
function DateTime:AddSeconds(arg1) end

---@param arg1 number
---@return DateTime
function DateTime:AddYears(arg1) end

---@param arg1 DateTime
---@return number
function DateTime:CompareTo(arg1) end

---@param arg1 DateTime
---@return boolean
function DateTime:Equals(arg1) end

---@param arg1 DateTime
---@return number
function DateTime:SecondsSince(arg1) end

---@param arg1? string
---@return string
function DateTime:ToString(arg1) end

---@class Debugger
---@field useLog boolean
Debugger = {}

---@param ... any
---@return any
function Debugger.Log(...) end

---@param ... any
---@return any
function Debugger.LogError(...) end

---@param ... any
---@return any
function Debugger.LogWarning(...) end

---@class DoTween
---@field current Engine.Tween read-only
---@field sequence Engine.Sequence read-only
---@field target Engine.Transform
---@field tweener Engine.Tween read-only
---@field camera Engine.Camera read-only
DoTween = {}

---@param arg1 Engine.Transform
---@param arg2 Color
---@param arg3 number
---@return DoTween
function DoTween.ColorTo(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 Color
---@param arg3 number
---@return DoTween
function DoTween.ColorToAll(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 number
---@param arg3 number
---@return DoTween
function DoTween.FadeTo(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 number
---@param arg3 number
---@return DoTween
function DoTween.FadeToAll(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 Vector3
---@param arg3 number
---@param arg4 number
---@return DoTween
function DoTween.Jump(arg1, arg2, arg3, arg4) end

---@param arg1 Engine.Transform
---@param arg2 Vector3
---@param arg3 number
---@return DoTween
function DoTween.LocalMoveBy(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 Vector3
---@param arg3 number
---@return DoTween
function DoTween.LocalMoveTo(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 Vector3
---@param arg3 number
---@return DoTween
function DoTween.MoveBy(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 Vector3
---@param arg3 number
---@return DoTween
function DoTween.MoveTo(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 number
---@return DoTween
function DoTween.NoneTo(arg1, arg2) end

---@param arg1 Engine.Transform
---@param arg2 Vector3
---@param arg3 number
---@return DoTween
function DoTween.RotateBy(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 Quaternion
---@param arg3 number
---@return DoTween
function DoTween.RotateQuaternion(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 Vector3
---@param arg3 number
---@return DoTween
function DoTween.RotateTo(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 Vector3
---@param arg3 number
---@return DoTween
function DoTween.ScaleBy(arg1, arg2, arg3) end

---@param arg1 Engine.Transform
---@param arg2 Vector3
---@param arg3 number
---@return DoTween
function DoTween.ScaleTo(arg1, arg2, arg3) end

---@param arg1 Vector3
---@return Vector3
function DoTween.ScreenToWorldPoint(arg1) end

---@return DoTween
function DoTween.Sequence() end

---@param arg1 Engine.Transform
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@param arg5 function
---@return DoTween
function DoTween.To(arg1, arg2, arg3, arg4, arg5) end

---@param arg1 DoTween
---@return DoTween
function DoTween:Append(arg1) end

---@return DoTween
function DoTween:Complete() end

---@param arg1 number
---@return DoTween
function DoTween:Delay(arg1) end

---@param arg1 number
---@return DoTween
function DoTween:Ease(arg1) end

---@return DoTween
function DoTween:From() end

---@param arg1 DoTween
---@return DoTween
function DoTween:Insert(arg1) end

---@return boolean
function DoTween:IsComplete() end

---@return boolean
function DoTween:IsPlaying() end

---@return DoTween
function DoTween:Kill() end

---@param arg1 boolean
---@return DoTween
function DoTween:Kill(arg1) end

---@param arg1 number
---@return DoTween
function DoTween:Loop(arg1) end

---@param arg1 number
---@param arg2 number
---@return DoTween
function DoTween:Loop(arg1, arg2) end

---@param arg1 function
---@return DoTween
function DoTween:OnComplete(arg1) end

---@param arg1 function
---@return DoTween
function DoTween:OnKill(arg1) end

---@param arg1 function
---@return DoTween
function DoTween:OnPause(arg1) end

---@param arg1 function
---@return DoTween
function DoTween:OnPlay(arg1) end

---@param arg1 function
---@return DoTween
function DoTween:OnRewind(arg1) end

---@param arg1 function
---@return DoTween
function DoTween:OnStart(arg1) end

---@param arg1 function
---@return DoTween
function DoTween:OnStepComplete(arg1) end

---@param arg1 function
---@return DoTween
function DoTween:OnUpdate(arg1) end

---@return DoTween
function DoTween:Pause() end

---@return DoTween
function DoTween:Play() end

---@return DoTween
function DoTween:Restart() end

---@return DoTween
function DoTween:Rewind() end

---@param arg1 boolean
---@return DoTween
function DoTween:SetAutoKill(arg1) end

---@class DownloadClient
---@field isBusy boolean read-only
DownloadClient = {}

---@class FacebookManager : Engine.Behaviour
---@field androidCall AndroidCall read-only
---@field instance FacebookManager
---@field isInit boolean
FacebookManager = {}

---@return FacebookManager
function FacebookManager.New() end

function FacebookManager:Login() end

function FacebookManager:Logout() end

---@param arg1 string
function FacebookManager:Share(arg1) end

---@class FilterHelper
---@field FilterSt string
---@field FilterStList table
---@field SymbolStrList table
FilterHelper = {}

---@return FilterHelper
function FilterHelper.Manager() end

---@param arg1 string
---@param arg2 string
---@return table
function FilterHelper.splitByStr(arg1, arg2) end

function FilterHelper:Init() end

---@param arg1 string
---@return boolean
function FilterHelper:InputIsAllLetter(arg1) end

---@param arg1 string
---@return boolean
function FilterHelper:IsFilterSymbol(arg1) end

---@param arg1? string
---@param arg2 boolean
---@return any ...
function FilterHelper:IsStFilter(arg1, arg2) end

---@param arg1? string
---@return any ...
function FilterHelper:IsStFilterByRegex(arg1) end

---@param arg1 string
---@param arg2 string
---@param arg3 string
---@return string
function FilterHelper:RemoveStratEnd(arg1, arg2, arg3) end

---@class FirebaseManager : Engine.Behaviour
FirebaseManager = {}

---@return FirebaseManager
function FirebaseManager.New() end

---@param ... any
---@return any
function FirebaseManager.LogEvent(...) end

---@class FpsShow : Engine.Behaviour
---@field m_FPS number read-only
FpsShow = {}

---@return FpsShow
function FpsShow.New() end

---@class GuideBase : Engine.Behaviour
---@field center Vector3
---@field fingerImage Engine.RectTransform read-only
---@field leftImage Engine.RectTransform read-only
---@field material Engine.Material read-only
---@field rightImage Engine.RectTransform read-only
---@field target Engine.RectTransform read-only
---@field targetCorners table read-only
GuideBase = {}

---@param arg1? string
---@param arg2 Vector2
---@param arg3 Vector3
---@param arg4 boolean
function GuideBase:SetDesc(arg1, arg2, arg3, arg4) end

---@param arg1 boolean
---@param arg2 Vector3
function GuideBase:SetFinger(arg1, arg2) end

---@class GuideController : Engine.Behaviour
---@field circleGuide GuideBase read-only
---@field circleMat Engine.Material
---@field guideType number read-only
---@field mask Engine.Image read-only
---@field rectGuide GuideBase read-only
---@field rectMat Engine.Material
---@field target Engine.RectTransform read-only
GuideController = {}

---@return GuideController
function GuideController.New() end

---@param arg1 Vector2
---@param arg2 Engine.Camera
---@return boolean
function GuideController:IsRaycastLocationValid(arg1, arg2) end

function GuideController:OnBgClick() end

---@param arg1 function
function GuideController:SetClickFunc(arg1) end

---@class GuidePanel : Engine.Behaviour
---@field canvas Engine.Canvas read-only
---@field guideController GuideController read-only
GuidePanel = {}

---@return GuidePanel
function GuidePanel.New() end

---@param arg1 Engine.SceneObject
---@param arg2 number
function GuidePanel:Guide(arg1, arg2) end

---@param arg1 function
function GuidePanel:SetClickFunc(arg1) end

---@param arg1? string
---@param arg2 Vector2
---@param arg3 Vector3
---@param arg4 boolean
function GuidePanel:SetDesc(arg1, arg2, arg3, arg4) end

---@param arg1 boolean
---@param arg2 Vector3
function GuidePanel:SetFinger(arg1, arg2) end

---@enum GuideType
GuideType = {
    Circle = 1,
    Rect = 0,
}

---@class HttpManager
---@field Instance HttpManager read-only
HttpManager = {}

---@param arg1 string
---@param arg2? function
---@param arg3? function
---@param arg4? function
function HttpManager:Get(arg1, arg2, arg3, arg4) end

---@param arg1 string
---@param arg2? string
---@param arg3? function
---@param arg4? function
---@param arg5? function
function HttpManager:Post(arg1, arg2, arg3, arg4, arg5) end

---@class ImageUpDownLoader : Engine.Behaviour
---@field headPlaceHolder Engine.Texture
---@field download_url string
---@field headCachePath string
---@field imageCachePath string
---@field instance ImageUpDownLoader
---@field upload_url string
ImageUpDownLoader = {}

---@return ImageUpDownLoader
function ImageUpDownLoader.New() end

---@param arg1? function
function ImageUpDownLoader:DeleteAllFiles(arg1) end

---@param arg1 any
---@param arg2 string
---@param arg3? boolean
function ImageUpDownLoader:SetHeadAsync(arg1, arg2, arg3) end

---@param arg1 any
---@param arg2 string
---@param arg3? boolean
function ImageUpDownLoader:SetImageAsync(arg1, arg2, arg3) end

---@param arg1 string
function ImageUpDownLoader:UploadImage(arg1) end

---@class LuaCallback : Engine.Behaviour
---@field func function
LuaCallback = {}

---@return LuaCallback
function LuaCallback.New() end

---@param arg1 string
function LuaCallback:Call(arg1) end

---@class LuaComponent : Engine.Behaviour
---@field inst table
---@field moduleName string
LuaComponent = {}

---@return LuaComponent
function LuaComponent.New() end

---@param arg1 Engine.SceneObject
---@param arg2? string
---@return table
function LuaComponent.Bind(arg1, arg2) end

---@param arg1 string
function LuaComponent:Call(arg1) end

---@param arg1 string
---@param arg2? string
---@return table
function LuaComponent:GetChild(arg1, arg2) end

---@param arg1 string
---@param arg2? string
---@return table
function LuaComponent:GetChildRecursive(arg1, arg2) end

---@return table
function LuaComponent:Init() end

---@param arg1 any
---@param arg2 string
function LuaComponent:InputAddChangedListener(arg1, arg2) end

---@param arg1 any
---@param arg2 string
function LuaComponent:InputAddEndEditListener(arg1, arg2) end

---@param arg1 any
---@param arg2 string
---@param arg3 boolean
---@param arg4 string
function LuaComponent:PlaySpineAni(arg1, arg2, arg3, arg4) end

---@param arg1 any
---@param arg2 string
function LuaComponent:ScrollRectAddListener(arg1, arg2) end

---@param arg1 any
---@param arg2 string
function LuaComponent:SliderAddListener(arg1, arg2) end

---@param arg1 any
---@param arg2 string
function LuaComponent:SpineAddUserEvent(arg1, arg2) end

---@param arg1 string
---@return Engine.Component
function LuaComponent:SubGet(arg1) end

---@param arg1 Engine.Component
---@param arg2 string
---@return Engine.Component
function LuaComponent:SubGet(arg1, arg2) end

---@param arg1 string
---@param arg2 string
---@return Engine.Component
function LuaComponent:SubGet(arg1, arg2) end

---@param arg1 any
---@param arg2 string
function LuaComponent:TogAddListener(arg1, arg2) end

---@class LuaComponentWithLateUpdate : LuaComponent
LuaComponentWithLateUpdate = {}

---@return LuaComponentWithLateUpdate
function LuaComponentWithLateUpdate.New() end

---@class LuaExtend
LuaExtend = {}

---@param arg1 Engine.Component
---@param arg2 string
---@return LuaComponent
function LuaExtend.AddLuaComponent(arg1, arg2) end

---@param arg1 Engine.Component
---@param arg2 string
---@param arg3 table
---@return table
function LuaExtend.CallLua(arg1, arg2, arg3) end

---@class LuaLooper : Engine.Behaviour
LuaLooper = {}

---@return LuaLooper
function LuaLooper.New() end

---@class LuaManager : Engine.Behaviour
---@field Instance LuaManager read-only
LuaManager = {}

---@return LuaManager
function LuaManager.New() end

---@param arg1 table
---@return table
function LuaManager.Call(arg1) end

---@param arg1 string
function LuaManager.DoFile(arg1) end

---@param arg1 string
---@return function
function LuaManager.GetFunction(arg1) end

---@param arg1 string
---@param arg2 table
---@return table
function LuaManager:CallFunction(arg1, arg2) end

---@return boolean
function LuaManager:IsCurrentSelectedInputField() end

function LuaManager:LuaGC() end

function LuaManager:OnDestory() end

---@class MD5Util
MD5Util = {}

---@param arg1 string
---@return string
function MD5Util.Encrypt16(arg1) end

---@param arg1 string
---@return string
function MD5Util.Encrypt32(arg1) end

---@class MessageCenter
MessageCenter = {}

---@param arg1 function
---@param arg2 table
function MessageCenter.Call(arg1, arg2) end

function MessageCenter.DealMessage() end

---@param arg1 string
---@param arg2? table
function MessageCenter.Post(arg1, arg2) end

---@param arg1 string
---@param arg2 function
function MessageCenter.Register(arg1, arg2) end

---@class ObjectDictionary
---@field Count number read-only
---@field Keys table read-only
ObjectDictionary = {}

---@return ObjectDictionary
function ObjectDictionary.New() end

---@param arg1 string
---@param arg2 any
function ObjectDictionary:Add(arg1, arg2) end

function ObjectDictionary:Clear() end

---@param arg1 string
---@return boolean
function ObjectDictionary:ContainsKey(arg1) end

---@param arg1 string
---@return boolean
function ObjectDictionary:Remove(arg1) end

---@param arg1 string
---@return any
function ObjectDictionary:TryGetValue(arg1) end

---@param arg1 string
---@return any
function ObjectDictionary:get_Item(arg1) end

---@param arg1 string
---@param arg2 any
function ObjectDictionary:set_Item(arg1, arg2) end

---@class ObjectList
---@field Count number read-only
ObjectList = {}

---@return ObjectList
function ObjectList.New() end

---@param arg1 any
function ObjectList:Add(arg1) end

function ObjectList:Clear() end

---@param arg1 any
---@return boolean
function ObjectList:Contains(arg1) end

---@param arg1 any
---@return number
function ObjectList:IndexOf(arg1) end

---@param arg1 number
---@param arg2 any
function ObjectList:Insert(arg1, arg2) end

---@param arg1 any
---@return boolean
function ObjectList:Remove(arg1) end

---@param arg1 number
function ObjectList:RemoveAt(arg1) end

---@param arg1 number
---@return any
function ObjectList:get_Item(arg1) end

---@param arg1 number
---@param arg2 any
function ObjectList:set_Item(arg1, arg2) end

---@class OnBeginDragFunc : BaseEventListener
OnBeginDragFunc = {}

---@return OnBeginDragFunc
function OnBeginDragFunc.New() end

---@class OnClickFunc : BaseEventListener
---@field selectable Engine.Selectable read-only
OnClickFunc = {}

---@return OnClickFunc
function OnClickFunc.New() end

---@class OnDownFunc : BaseEventListener
OnDownFunc = {}

---@return OnDownFunc
function OnDownFunc.New() end

---@class OnDragFunc : BaseEventListener
OnDragFunc = {}

---@return OnDragFunc
function OnDragFunc.New() end

---@class OnEndDragFunc : BaseEventListener
OnEndDragFunc = {}

---@return OnEndDragFunc
function OnEndDragFunc.New() end

---@class OnInitializeDragFunc : BaseEventListener
OnInitializeDragFunc = {}

---@return OnInitializeDragFunc
function OnInitializeDragFunc.New() end

---@class OnMoveFunc : BaseEventListener
OnMoveFunc = {}

---@return OnMoveFunc
function OnMoveFunc.New() end

---@class OnUpFunc : BaseEventListener
OnUpFunc = {}

---@return OnUpFunc
function OnUpFunc.New() end

---@class PointerEventListener : Engine.Behaviour
PointerEventListener = {}

---@return PointerEventListener
function PointerEventListener.New() end

---@class Protocal
---@field Connected number constant -1
---@field Disconnect number constant -3
---@field Exception number constant -2
Protocal = {}

---@class RSAUtil
RSAUtil = {}

---@param arg1 string|ByteArray
---@return ByteArray
function RSAUtil.Decrypt(arg1) end

---@param arg1? string
---@param arg2 string
---@return string
function RSAUtil.Decrypt(arg1, arg2) end

---@param arg1 string|ByteArray
---@return ByteArray
function RSAUtil.Encrypt(arg1) end

---@param arg1 string
---@return string
function RSAUtil.Encrypt2String(arg1) end

---@param arg1? string
---@param arg2 string
---@return string
function RSAUtil.Encrypt2String(arg1, arg2) end

---@param arg1 string
---@return string
function RSAUtil.EncryptByServerPublicKey(arg1) end

---@return string
function RSAUtil.GetClientPublicKey() end

---@return string
function RSAUtil.GetClientPublicKeyBase64() end

---@return string
function RSAUtil.ResetClientKey() end

---@param arg1? string
function RSAUtil.SetServerPublicKey(arg1) end

---@param arg1? string
function RSAUtil.SetServerPublicKeyBase64(arg1) end

---@class RechargeManager : Engine.Behaviour
RechargeManager = {}

---@return RechargeManager
function RechargeManager.New() end

---@class RectGuide : GuideBase
RectGuide = {}

---@return RectGuide
function RectGuide.New() end

---@class ResourceManager
ResourceManager = {}

---@param arg1 string
---@return table
function ResourceManager.GetDependencies(arg1) end

---@param arg1 string
---@param arg2 string
---@return Engine.Asset
function ResourceManager.LoadAsset(arg1, arg2) end

---@param arg1 string
---@param arg2 table
---@param arg3? function
function ResourceManager.LoadAssets(arg1, arg2, arg3) end

---@param arg1 string
---@param arg2 table
---@param arg3? function
function ResourceManager.LoadAssetsAsync(arg1, arg2, arg3) end

---@param arg1 string
---@return Engine.AssetBundle
function ResourceManager.LoadBundle(arg1) end

---@param arg1 table
---@param arg2? function
function ResourceManager.LoadBundlesAsync(arg1, arg2) end

---@param arg1 string
---@param arg2 string
---@param arg3? boolean
---@param arg4? function
function ResourceManager.LoadSceneAdditiveAsync(arg1, arg2, arg3, arg4) end

---@param arg1 string
---@param arg2 string
---@param arg3? boolean
---@param arg4? function
function ResourceManager.LoadSceneAsync(arg1, arg2, arg3, arg4) end

---@param arg1 any
function ResourceManager.UnloadAsset(arg1) end

---@param arg1 string
function ResourceManager.UnloadBundle(arg1) end

---@class SoundManager
---@field volume number
SoundManager = {}

function SoundManager.Init() end

---@param arg1 string
---@return Engine.AudioClip
function SoundManager.LoadAudioClip(arg1) end

---@param arg1 string
---@param arg2 boolean
function SoundManager.PlayBacksound(arg1, arg2) end

---@param arg1 Engine.AudioClip
---@param arg2 Vector3
---@param arg3? number
---@return Engine.AudioSource
function SoundManager.PlayClipAtPoint(arg1, arg2, arg3) end

---@param arg1 string
---@param arg2 number
---@param arg3 Vector3
---@return number
function SoundManager.PlaySound(arg1, arg2, arg3) end

---@param arg1 number
function SoundManager.SetBackMusicVolume(arg1) end

---@param arg1 number
function SoundManager.SetSoundVolume(arg1) end

function SoundManager.StopBacksound() end

---@class SpineAnim : Engine.Behaviour
---@field anim Engine.SkeletonAnimation read-only
SpineAnim = {}

---@return SpineAnim
function SpineAnim.New() end

---@param arg1 string
---@param arg2 boolean
function SpineAnim:AddAnim(arg1, arg2) end

---@param arg1 string
---@param arg2 boolean
---@return number
function SpineAnim:SetAnim(arg1, arg2) end

---@param arg1 number
function SpineAnim:SetAnimSpeed(arg1) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function SpineAnim:SetColor(arg1, arg2, arg3) end

---@param arg1 boolean
function SpineAnim:SetFlipX(arg1) end

---@param arg1 number
function SpineAnim:SetOpacity(arg1) end

---@param arg1 string
function SpineAnim:SetSkin(arg1) end

---@param arg1 string
---@param arg2 boolean
function SpineAnim:SetSlot(arg1, arg2) end

---@class SpineGraphic : Engine.Behaviour
---@field anim Engine.SkeletonGraphic read-only
SpineGraphic = {}

---@return SpineGraphic
function SpineGraphic.New() end

---@param arg1 string
---@param arg2 boolean
function SpineGraphic:AddAnim(arg1, arg2) end

---@param arg1 string
---@param arg2 boolean
---@return number
function SpineGraphic:SetAnim(arg1, arg2) end

---@param arg1 string
---@param arg2 boolean
---@param arg3 function
---@return number
function SpineGraphic:SetAnim(arg1, arg2, arg3) end

---@param arg1 number
function SpineGraphic:SetAnimSpeed(arg1) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function SpineGraphic:SetColor(arg1, arg2, arg3) end

---@param arg1 boolean
function SpineGraphic:SetFlipX(arg1) end

---@param arg1 number
function SpineGraphic:SetOpacity(arg1) end

---@param arg1 string
function SpineGraphic:SetSkin(arg1) end

---@param arg1 string
---@param arg2 boolean
function SpineGraphic:SetSlot(arg1, arg2) end

---@class StringBuilder
---@field Length number read-only
StringBuilder = {}

---@return StringBuilder
function StringBuilder.New() end

---@param arg1 string
---@return StringBuilder
function StringBuilder:Append(arg1) end

function StringBuilder:Clear() end

---@return string
function StringBuilder:ToString() end

---@class StringDictionary
---@field Count number read-only
---@field Keys table read-only
StringDictionary = {}

---@param arg1 string
---@param arg2 string
function StringDictionary:Add(arg1, arg2) end

---@param arg1 string
---@return boolean
function StringDictionary:ContainsKey(arg1) end

---@param arg1 string
---@return boolean
function StringDictionary:Remove(arg1) end

---@param arg1 string
---@return string
function StringDictionary:get_Item(arg1) end

---@param arg1 string
---@param arg2 string
function StringDictionary:set_Item(arg1, arg2) end

---@class SymmetricCipher
---@field BlockSize number read-only
---@field IV string read-only
---@field Key string read-only
---@field KeySize number read-only
---@field Mode string read-only
---@field Padding string read-only
SymmetricCipher = {}

---@param arg1 string
---@param arg2 string
---@return SymmetricCipher
function SymmetricCipher.New(arg1, arg2) end

---@param arg1 string
---@return string
function SymmetricCipher:Decrypt(arg1) end

---@param arg1 string
---@return string
function SymmetricCipher:Encrypt(arg1) end

---@class ThreadDownloadFile
---@field bytesReceived number
---@field client DownloadClient read-only
---@field error string
---@field fileSize number
---@field isComplete boolean
---@field path string
---@field progress number
---@field url string
---@field ext string constant ".data"
ThreadDownloadFile = {}

---@param arg1 string
---@param arg2 string
---@param arg3? function
---@param arg4? function
---@return ThreadDownloadFile
function ThreadDownloadFile.New(arg1, arg2, arg3, arg4) end

---@class ThreadManager
ThreadManager = {}

---@param arg1 function
---@param arg2? function
---@return any
function ThreadManager.Do(arg1, arg2) end

---@param arg1 string
---@param arg2 string
---@param arg3? function
---@param arg4? function
---@return any
function ThreadManager.DownloadFile(arg1, arg2, arg3, arg4) end

---@class ToggleText : Engine.Behaviour
---@field OffColor Color
---@field OnColor Color
---@field Text Engine.Text
ToggleText = {}

---@return ToggleText
function ToggleText.New() end

---@class ToponManager : Engine.Behaviour
---@field placementName string
---@field instance ToponManager
ToponManager = {}

---@return ToponManager
function ToponManager.New() end

---@param arg1 string
function ToponManager:AddAutoLoadAdPlacementID(arg1) end

function ToponManager:Init() end

---@param arg1 string
---@param arg2 string
function ToponManager:ShowAutoAd(arg1, arg2) end

---@param arg1 string
---@param arg2 string
function ToponManager:onAdClick(arg1, arg2) end

---@param arg1 string
function ToponManager:onAdLoad(arg1) end

---@param arg1 string
---@param arg2 string
---@param arg3 string
function ToponManager:onAdLoadFail(arg1, arg2, arg3) end

---@param arg1 string
---@param arg2 string
function ToponManager:onAdVideoClosedEvent(arg1, arg2) end

---@param arg1 string
---@param arg2 string
function ToponManager:onAdVideoEndEvent(arg1, arg2) end

---@param arg1 string
---@param arg2 string
---@param arg3 string
function ToponManager:onAdVideoFailEvent(arg1, arg2, arg3) end

---@param arg1 string
---@param arg2 string
function ToponManager:onAdVideoStartEvent(arg1, arg2) end

---@param arg1 string
---@param arg2 string
function ToponManager:onReward(arg1, arg2) end

---@class UILanguage : Engine.Behaviour
---@field id number
UILanguage = {}

---@return UILanguage
function UILanguage.New() end

---@param arg1 number
---@return string
function UILanguage.GetText(arg1) end

---@param arg1 number
function UILanguage.SetLanguageType(arg1) end

function UILanguage:Reset() end

---@class UILoading : Engine.Behaviour
---@field TipsLabel Engine.Text
---@field background Engine.Graphic
---@field isFullScreen boolean
---@field loading Engine.Transform
---@field loadingTime number
---@field screenshot Engine.RawImage
---@field slider Engine.Slider
---@field sliderText Engine.Text
---@field testText Engine.Text
---@field instance UILoading read-only
---@field sb StringBuilder read-only
UILoading = {}

---@return UILoading
function UILoading.New() end

---@param arg1 string
---@return StringBuilder
function UILoading.AppendText(arg1) end

---@param arg1 number
---@param arg2 number
function UILoading.DoSlider(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function UILoading.DoSlider(arg1, arg2, arg3) end

function UILoading.Hide() end

---@return boolean
function UILoading.IsLoading() end

---@param arg1 string
---@param arg2 boolean
function UILoading.Show(arg1, arg2) end

---@param arg1 function
---@param arg2 string
---@param arg3 boolean
function UILoading.ShowWithScreenShot(arg1, arg2, arg3) end

---@class Util
---@field IsWifi boolean read-only
---@field NetAvailable boolean read-only
---@field bundlesPath string
---@field canvas Engine.Canvas
---@field hasLog boolean
---@field localBundlesPath string
---@field logPath string
---@field userId string
Util = {}

---@param arg1 string
function Util.AddSearchBundle(arg1) end

---@param arg1 string
---@return string
function Util.Base64(arg1) end

---@param arg1 string
---@return string
function Util.BundlesPath(arg1) end

---@param ... any
---@return any
function Util.CallMethod(...) end

---@param arg1 function
function Util.CaptureScreen(arg1) end

---@param arg1 any
---@param arg2 string
---@return Engine.SceneObject
function Util.Child(arg1, arg2) end

---@param arg1 Engine.Transform
function Util.ClearChild(arg1) end

---@param arg1 string
function Util.ClearDirectory(arg1) end

function Util.ClearMemory() end

---@param arg1 string
---@param arg2 string
---@param arg3 string
function Util.CopyFile(arg1, arg2, arg3) end

---@param arg1 string
---@param arg2 string
---@param arg3 string
function Util.CopyFolder(arg1, arg2, arg3) end

---@param arg1 string
function Util.CreateDirectory(arg1) end

---@param arg1 string
---@param arg2 string
---@return number
function Util.DateTimeCompare(arg1, arg2) end

---@param arg1 string
function Util.DeleteDirectory(arg1) end

---@param arg1 any
---@return number
function Util.Float(arg1) end

---@param arg1 string
---@return string
function Util.FromBase64(arg1) end

---@param arg1 string
---@return string
function Util.FromBase64String(arg1) end

---@return string
function Util.GetChannelId() end

---@return string
function Util.GetClipboardContent() end

---@param arg1 string
---@param arg2 string
---@return StringDictionary
function Util.GetDictionary(arg1, arg2) end

---@param arg1 string
---@return string
function Util.GetHash(arg1) end

---@return string
function Util.GetIP() end

---@return string
function Util.GetLocalIp() end

---@return string
function Util.GetPackageName() end

---@return string
function Util.GetPlatform() end

---@return number
function Util.GetPlatformNumber() end

---@return number
function Util.GetRandSeed() end

---@param arg1 number
---@param arg2 number
---@return table
function Util.GetRandomSequence(arg1, arg2) end

---@param arg1 any
---@param arg2 string
---@param arg3 number
---@return number
function Util.GetTextWidth(arg1, arg2, arg3) end

---@return number
function Util.GetTime() end

---@param arg1 string
---@return boolean
function Util.HasFile(arg1) end

---@param arg1 Engine.Transform
---@param arg2 Engine.Transform
---@param arg3? boolean
function Util.IgnoreCollision(arg1, arg2, arg3) end

function Util.Init() end

---@param arg1 Engine.Object
---@param arg2 Engine.Transform
---@return Engine.Object
function Util.Instantiate(arg1, arg2) end

---@param arg1 any
---@return number
function Util.Int(arg1) end

---@param arg1? string
---@return boolean
function Util.IsStFilter(arg1) end

---@param arg1 string
---@return string
function Util.LoadFileByXXTea(arg1) end

---@param arg1 string
function Util.Log(arg1) end

---@param arg1 string
function Util.LogError(arg1) end

---@param arg1 string
function Util.LogWarn(arg1) end

---@param arg1 any
---@return number
function Util.Long(arg1) end

---@param arg1 string
---@return string
function Util.Md5(arg1) end

---@param arg1 string
---@return string
function Util.Md5(arg1) end

---@param arg1 any
---@param arg2 string
---@return Engine.SceneObject
function Util.Peer(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@return number
function Util.Rand(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@return number
function Util.RandF(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@return number
function Util.Random(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@return number
function Util.RandomF(arg1, arg2) end

---@param arg1 number
---@return string
function Util.RandomString(arg1) end

---@param arg1 number
---@return string
function Util.RandomString(arg1) end

---@param arg1 string
---@return string
function Util.ReadBytes(arg1) end

---@param arg1 string
---@return string
function Util.ReadFile(arg1) end

function Util.ReloadLua() end

---@param arg1 string
function Util.RemoveFile(arg1) end

---@param arg1 string
---@param arg2 string
function Util.RenameFile(arg1, arg2) end

---@param arg1 string
---@param arg2 string
function Util.SaveFileByXXTea(arg1, arg2) end

---@param arg1 Vector2
---@return Vector2
function Util.ScreenToUIPoint(arg1) end

---@param arg1 string
function Util.SetChannelId(arg1) end

---@param arg1 string
---@return boolean
function Util.SetClipboardContent(arg1) end

---@param arg1 number
function Util.SetRandSeed(arg1) end

---@return string
function Util.Uid() end

---@param arg1 string
---@param arg2 string
function Util.WriteBytes(arg1, arg2) end

---@param arg1 string
---@param arg2 string
function Util.WriteFile(arg1, arg2) end

---@param arg1 string
---@return string
function Util.md5(arg1) end

---@param arg1 string
---@return string
function Util.md5(arg1) end

---@param arg1 string
---@return string
function Util.md5file(arg1) end

---@class WebSocketClient
---@field LENGTH number constant 16
WebSocketClient = {}

---@return WebSocketClient
function WebSocketClient.New() end

---@param arg1 string|ByteArray
---@return ByteArray
function WebSocketClient:AESDecrypted(arg1) end

---@param arg1 string|ByteArray
---@return ByteArray
function WebSocketClient:AESEncrypted(arg1) end

---@param arg1 any
function WebSocketClient:Close(arg1) end

---@param arg1 string
function WebSocketClient:Connect(arg1) end

function WebSocketClient:DisConnectServer() end

---@return boolean
function WebSocketClient:IsConnected() end

---@param arg1 number
---@return boolean
function WebSocketClient:NeedDecrypted(arg1) end

---@param arg1 number
---@return boolean
function WebSocketClient:NeedEncrypted(arg1) end

function WebSocketClient:ReConnect() end

---@param arg1 string
function WebSocketClient:ReConnect(arg1) end

---@param arg1 number
---@param arg2 string|ByteArray
function WebSocketClient:Send(arg1, arg2) end

---@param arg1 any
function WebSocketClient:Unsubscribe(arg1) end

---@class XXTeaFile
---@field s_strKey string
XXTeaFile = {}

---@param arg1 string
---@param arg2 number
---@param arg3 string
---@param arg4 number
---@param arg5 number
---@return string
function XXTeaFile.ByteCopy(arg1, arg2, arg3, arg4, arg5) end

---@param arg1 string
---@return string
function XXTeaFile.LoadFileByXXTea(arg1) end

---@param arg1 string
---@param arg2 string
function XXTeaFile.SaveFileByXXTea(arg1, arg2) end

---@class Engine.AbstractEventData
---@field used boolean
Engine.AbstractEventData = {}

function Engine.AbstractEventData:Reset() end

function Engine.AbstractEventData:Use() end

---@class Engine.Animation : Engine.Behaviour
---@field clip Engine.AnimationClip
---@field isPlaying boolean read-only
---@field playAutomatically boolean
---@field wrapMode number
Engine.Animation = {}

---@return Engine.Animation
function Engine.Animation.New() end

---@param arg1 Engine.AnimationClip
---@param arg2? string
function Engine.Animation:AddClip(arg1, arg2) end

---@param arg1 string
---@param arg2? number
---@return boolean
function Engine.Animation:CrossFade(arg1, arg2) end

---@return number
function Engine.Animation:GetClipCount() end

---@param arg1 string
---@return Engine.AnimationState
function Engine.Animation:GetState(arg1) end

---@param arg1 string
---@return boolean
function Engine.Animation:IsPlaying(arg1) end

---@param arg1? string
---@param arg2? number
---@return boolean
function Engine.Animation:Play(arg1, arg2) end

---@param arg1 string
---@param arg2? number
---@return boolean
function Engine.Animation:PlayQueued(arg1, arg2) end

---@param arg1 string
function Engine.Animation:RemoveClip(arg1) end

---@param arg1? string
function Engine.Animation:Rewind(arg1) end

function Engine.Animation:Sample() end

---@param arg1? string
function Engine.Animation:Stop(arg1) end

---@enum Engine.AnimationBlendMode
Engine.AnimationBlendMode = {
    Additive = 1,
    Blend = 0,
}

---@class Engine.AnimationClip : Engine.Asset
---@field length number read-only
---@field wrapMode number
Engine.AnimationClip = {}

---@param arg1 Engine.SceneObject
---@param arg2 number
function Engine.AnimationClip:SampleAnimation(arg1, arg2) end

---@class Engine.AnimationState
---@field blendMode number
---@field clip Engine.AnimationClip read-only
---@field enabled boolean
---@field length number read-only
---@field name string
---@field normalizedTime number
---@field speed number
---@field time number
---@field weight number
---@field wrapMode number
Engine.AnimationState = {}

---@class Engine.Animator : Engine.Behaviour
---@field currentState string read-only
---@field normalizedTime number read-only
---@field speed number
Engine.Animator = {}

---@return Engine.Animator
function Engine.Animator.New() end

---@param arg1 Engine.AnimationClip
---@param arg2? string
function Engine.Animator:AddClip(arg1, arg2) end

---@param arg1 string
---@return boolean
function Engine.Animator:GetBool(arg1) end

---@param arg1 string
---@return number
function Engine.Animator:GetFloat(arg1) end

---@param arg1 string
---@return number
function Engine.Animator:GetInteger(arg1) end

---@param arg1 string
---@return boolean
function Engine.Animator:GetTrigger(arg1) end

---@param arg1 number
---@param arg2 string
---@return boolean
function Engine.Animator:HasState(arg1, arg2) end

---@param arg1 string
---@param arg2? number
---@param arg3? number
---@return boolean
function Engine.Animator:Play(arg1, arg2, arg3) end

---@param arg1 string
function Engine.Animator:ResetTrigger(arg1) end

---@param arg1 string
---@param arg2 boolean
function Engine.Animator:SetBool(arg1, arg2) end

---@param arg1 string
---@param arg2 number
function Engine.Animator:SetFloat(arg1, arg2) end

---@param arg1 string
---@param arg2 number
function Engine.Animator:SetInteger(arg1, arg2) end

---@param arg1 string
function Engine.Animator:SetTrigger(arg1) end

---@class Engine.Application
---@field dataPath string read-only
---@field deviceUniqueIdentifier string read-only
---@field internetReachability number read-only
---@field persistentDataPath string read-only
---@field platform string read-only
---@field runInBackground boolean
---@field targetFrameRate number
Engine.Application = {}

---@param arg1? number
function Engine.Application.Quit(arg1) end

---@class Engine.Asset
---@field name string read-only
Engine.Asset = {}

---@class Engine.AssetBundle
---@field name string read-only
Engine.AssetBundle = {}

---@param arg1 string
---@return boolean
function Engine.AssetBundle:Contains(arg1) end

---@return table
function Engine.AssetBundle:GetAllAssetNames() end

---@param arg1 string
---@return Engine.Asset
function Engine.AssetBundle:LoadAsset(arg1) end

---@param arg1 boolean
function Engine.AssetBundle:Unload(arg1) end

---@class Engine.AssetBundleManifest : Engine.Asset
Engine.AssetBundleManifest = {}

---@return table
function Engine.AssetBundleManifest:GetAllAssetBundles() end

---@param arg1 string
---@return table
function Engine.AssetBundleManifest:GetAllDependencies(arg1) end

---@param arg1 string
---@return table
function Engine.AssetBundleManifest:GetDirectDependencies(arg1) end

---@class Engine.AssetRequest : Engine.AsyncOperation
---@field asset Engine.Asset read-only
Engine.AssetRequest = {}

---@class Engine.AsyncOperation
---@field isDone boolean read-only
---@field progress number read-only
Engine.AsyncOperation = {}

---@class Engine.AtlasAsset : Engine.Asset
Engine.AtlasAsset = {}

---@class Engine.AudioBehaviour : Engine.Behaviour
Engine.AudioBehaviour = {}

---@class Engine.AudioClip : Engine.Asset
---@field length number read-only
Engine.AudioClip = {}

---@class Engine.AudioSource : Engine.AudioBehaviour
---@field clip Engine.AudioClip
---@field isPlaying boolean read-only
---@field loop boolean
---@field spatialBlend number
---@field time number read-only
---@field volume number
Engine.AudioSource = {}

---@return Engine.AudioSource
function Engine.AudioSource.New() end

function Engine.AudioSource:Play() end

function Engine.AudioSource:Stop() end

---@class Engine.BaseEventData : Engine.AbstractEventData
---@field selectedObject Engine.SceneObject
Engine.BaseEventData = {}

---@return Engine.BaseEventData
function Engine.BaseEventData.New() end

---@class Engine.BaseMeshEffect : Engine.UIBehaviour
Engine.BaseMeshEffect = {}

---@class Engine.Behaviour : Engine.Component
---@field enabled boolean
---@field isActiveAndEnabled boolean read-only
Engine.Behaviour = {}

---@class Engine.BoxCollider : Engine.Collider
---@field size Vector3
Engine.BoxCollider = {}

---@return Engine.BoxCollider
function Engine.BoxCollider.New() end

---@class Engine.Button : Engine.Selectable
---@field clickEvent Engine.UIEvent read-only
Engine.Button = {}

---@return Engine.Button
function Engine.Button.New() end

function Engine.Button:Press() end

---@class Engine.Camera : Engine.Behaviour
---@field aspect number read-only
---@field backgroundColor Color
---@field clearFlags number
---@field depth number
---@field farClipPlane number
---@field nearClipPlane number
---@field orthographic boolean read-only
---@field orthographicSize number
---@field pixelHeight number read-only
---@field pixelWidth number read-only
---@field rect Engine.Rect
---@field targetTexture Engine.RenderTexture
---@field allCameras table read-only
---@field main Engine.Camera read-only
Engine.Camera = {}

---@return Engine.Camera
function Engine.Camera.New() end

function Engine.Camera:Render() end

---@param arg1 Vector3
---@return Vector3
function Engine.Camera:ScreenToWorldPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Engine.Camera:ViewportToWorldPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Engine.Camera:WorldToScreenPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Engine.Camera:WorldToViewportPoint(arg1) end

---@enum Engine.CameraClearFlags
Engine.CameraClearFlags = {
    Depth = 3,
    Nothing = 4,
    Skybox = 1,
    SolidColor = 2,
}

---@class Engine.Canvas : Engine.Behaviour
---@field isRootCanvas boolean read-only
---@field matchWidthOrHeight number
---@field overrideSorting boolean
---@field planeDistance number
---@field referencePixelsPerUnit number
---@field referenceResolution Vector2
---@field renderMode number
---@field rootCanvas Engine.Canvas read-only
---@field scaleFactor number
---@field sortingOrder number
---@field worldCamera Engine.Camera
Engine.Canvas = {}

---@return Engine.Canvas
function Engine.Canvas.New() end

---@class Engine.CapsuleCollider : Engine.Collider
---@field direction number
---@field height number
---@field radius number
Engine.CapsuleCollider = {}

---@return Engine.CapsuleCollider
function Engine.CapsuleCollider.New() end

---@class Engine.CharacterController : Engine.Collider
---@field height number
---@field isGrounded boolean read-only
---@field radius number
---@field slopeLimit number
---@field stepOffset number
---@field velocity Vector3 read-only
Engine.CharacterController = {}

---@return Engine.CharacterController
function Engine.CharacterController.New() end

---@param arg1 Vector3
---@return number
function Engine.CharacterController:Move(arg1) end

---@class Engine.Collider : Engine.Behaviour
---@field center Vector3
---@field isTrigger boolean
Engine.Collider = {}

---@class Engine.Collider2D : Engine.Behaviour
---@field isTrigger boolean
---@field offset Vector2
---@field radius number
---@field shape number
---@field size Vector2
Engine.Collider2D = {}

---@return Engine.Collider2D
function Engine.Collider2D.New() end

---@param arg1 Engine.Collider2D
---@return boolean
function Engine.Collider2D:IsTouching(arg1) end

---@param arg1 Vector2
---@return boolean
function Engine.Collider2D:OverlapPoint(arg1) end

---@class Engine.Component : Engine.Object
---@field sceneObject Engine.SceneObject read-only
---@field transform Engine.Transform read-only
Engine.Component = {}

---@param arg1 string
---@return Engine.Component
function Engine.Component:GetComponent(arg1) end

---@param arg1 string
---@param arg2? boolean
---@return Engine.Component
function Engine.Component:GetComponentInChildren(arg1, arg2) end

---@class Engine.Coroutine
Engine.Coroutine = {}

---@class Engine.EventSystem : Engine.UIBehaviour
---@field currentSelectedObject Engine.SceneObject read-only
---@field pixelDragThreshold number
---@field current Engine.EventSystem read-only
Engine.EventSystem = {}

---@return Engine.EventSystem
function Engine.EventSystem.New() end

---@param arg1? number
---@return boolean
function Engine.EventSystem:IsPointerOverObject(arg1) end

---@param arg1 Engine.SceneObject
function Engine.EventSystem:SetSelectedObject(arg1) end

---@class Engine.Font : Engine.Asset
Engine.Font = {}

---@class Engine.GUIUtility
---@field hotControl number
---@field keyboardControl number
---@field systemCopyBuffer string
Engine.GUIUtility = {}

---@class Engine.Graphic : Engine.UIBehaviour
---@field canvas Engine.Canvas read-only
---@field color Color
---@field material Engine.Material
---@field materialForRendering Engine.Material read-only
---@field raycastTarget boolean
---@field rectTransform Engine.RectTransform read-only
Engine.Graphic = {}

---@param arg1 number
---@param arg2 number
---@param arg3 boolean
function Engine.Graphic:CrossFadeAlpha(arg1, arg2, arg3) end

---@param arg1 Color
---@param arg2 number
---@param arg3 boolean
---@param arg4 boolean
---@param arg5? boolean
function Engine.Graphic:CrossFadeColor(arg1, arg2, arg3, arg4, arg5) end

function Engine.Graphic:SetNativeSize() end

---@class Engine.HostActivity
Engine.HostActivity = {}

---@return string
function Engine.HostActivity:kind() end

---@class Engine.Image : Engine.MaskableGraphic
---@field alphaHitTestMinimumThreshold number
---@field fillAmount number
---@field fillCenter boolean
---@field fillClockwise boolean
---@field fillMethod number
---@field fillOrigin number
---@field overrideSprite Engine.Sprite
---@field preserveAspect boolean
---@field sprite Engine.Sprite
---@field type number
Engine.Image = {}

---@return Engine.Image
function Engine.Image.New() end

---@class Engine.Input
---@field touchCount number read-only
Engine.Input = {}

---@param arg1 number
---@return boolean
function Engine.Input.GetKey(arg1) end

---@param arg1 number
---@return boolean
function Engine.Input.GetKeyDown(arg1) end

---@param arg1 number
---@return boolean
function Engine.Input.GetKeyUp(arg1) end

---@param arg1 number
---@return Engine.Touch
function Engine.Input.GetTouch(arg1) end

---@class Engine.InputField : Engine.Selectable
---@field caretPosition number read-only
---@field characterLimit number
---@field contentType number
---@field isFocused boolean read-only
---@field lineType number
---@field onEndEdit Engine.UIEvent read-only
---@field onValueChanged Engine.UIEvent read-only
---@field placeholder Engine.Graphic
---@field readOnly boolean
---@field selectionAnchorPosition number read-only
---@field selectionFocusPosition number read-only
---@field text string
---@field textComponent Engine.Text
Engine.InputField = {}

---@return Engine.InputField
function Engine.InputField.New() end

function Engine.InputField:ActivateInputField() end

function Engine.InputField:DeactivateInputField() end

---@param arg1 number
function Engine.InputField:SetCaretPosition(arg1) end

---@param arg1 number
---@param arg2 number
function Engine.InputField:SetSelection(arg1, arg2) end

---@param arg1 string
function Engine.InputField:SetTextWithoutNotify(arg1) end

---@enum Engine.KeyCode
Engine.KeyCode = {
    A = 97,
    Alpha0 = 48,
    Alpha1 = 49,
    Alpha2 = 50,
    Alpha3 = 51,
    Alpha4 = 52,
    Alpha5 = 53,
    Alpha6 = 54,
    Alpha7 = 55,
    Alpha8 = 56,
    Alpha9 = 57,
    AltGr = 313,
    Ampersand = 38,
    Asterisk = 42,
    At = 64,
    B = 98,
    BackQuote = 96,
    Backslash = 92,
    Backspace = 8,
    Break = 318,
    C = 99,
    CapsLock = 301,
    Caret = 94,
    Clear = 12,
    Colon = 58,
    Comma = 44,
    D = 100,
    Delete = 127,
    Dollar = 36,
    DoubleQuote = 34,
    DownArrow = 274,
    E = 101,
    End = 279,
    Equals = 61,
    Escape = 27,
    Exclaim = 33,
    F = 102,
    F1 = 282,
    F10 = 291,
    F11 = 292,
    F12 = 293,
    F13 = 294,
    F14 = 295,
    F15 = 296,
    F2 = 283,
    F3 = 284,
    F4 = 285,
    F5 = 286,
    F6 = 287,
    F7 = 288,
    F8 = 289,
    F9 = 290,
    G = 103,
    Greater = 62,
    H = 104,
    Hash = 35,
    Help = 315,
    Home = 278,
    I = 105,
    Insert = 277,
    J = 106,
    K = 107,
    Keypad0 = 256,
    Keypad1 = 257,
    Keypad2 = 258,
    Keypad3 = 259,
    Keypad4 = 260,
    Keypad5 = 261,
    Keypad6 = 262,
    Keypad7 = 263,
    Keypad8 = 264,
    Keypad9 = 265,
    KeypadDivide = 267,
    KeypadEnter = 271,
    KeypadEquals = 272,
    KeypadMinus = 269,
    KeypadMultiply = 268,
    KeypadPeriod = 266,
    KeypadPlus = 270,
    L = 108,
    LeftAlt = 308,
    LeftArrow = 276,
    LeftBracket = 91,
    LeftCommand = 310,
    LeftControl = 306,
    LeftCurlyBracket = 123,
    LeftParen = 40,
    LeftShift = 304,
    LeftWindows = 311,
    Less = 60,
    M = 109,
    Menu = 319,
    Minus = 45,
    Mouse0 = 323,
    Mouse1 = 324,
    Mouse2 = 325,
    Mouse3 = 326,
    Mouse4 = 327,
    Mouse5 = 328,
    Mouse6 = 329,
    N = 110,
    None = 0,
    Numlock = 300,
    O = 111,
    P = 112,
    PageDown = 281,
    PageUp = 280,
    Pause = 19,
    Percent = 37,
    Period = 46,
    Pipe = 124,
    Plus = 43,
    Print = 316,
    Q = 113,
    Question = 63,
    Quote = 39,
    R = 114,
    Return = 13,
    RightAlt = 307,
    RightArrow = 275,
    RightBracket = 93,
    RightCommand = 309,
    RightControl = 305,
    RightCurlyBracket = 125,
    RightParen = 41,
    RightShift = 303,
    RightWindows = 312,
    S = 115,
    ScrollLock = 302,
    Semicolon = 59,
    Slash = 47,
    Space = 32,
    SysReq = 317,
    T = 116,
    Tab = 9,
    Tilde = 126,
    U = 117,
    Underscore = 95,
    UpArrow = 273,
    V = 118,
    W = 119,
    X = 120,
    Y = 121,
    Z = 122,
}

---@class Engine.Light : Engine.Behaviour
---@field color Color
---@field intensity number
---@field range number
---@field spotAngle number
---@field type number
Engine.Light = {}

---@return Engine.Light
function Engine.Light.New() end

---@enum Engine.LightType
Engine.LightType = {
    Area = 3,
    Directional = 1,
    Point = 2,
    Spot = 0,
}

---@class Engine.Mask : Engine.UIBehaviour
---@field graphic Engine.Graphic read-only
---@field showMaskGraphic boolean
Engine.Mask = {}

---@return Engine.Mask
function Engine.Mask.New() end

---@param arg1 Vector2
---@param arg2 Engine.Camera
---@return boolean
function Engine.Mask:IsRaycastLocationValid(arg1, arg2) end

---@class Engine.MaskableGraphic : Engine.Graphic
---@field maskable boolean
Engine.MaskableGraphic = {}

---@class Engine.Material : Engine.Asset
---@field color Color
---@field shader string
Engine.Material = {}

---@param arg1 Engine.Material
---@return Engine.Material
function Engine.Material.New(arg1) end

---@param arg1 string
---@return Engine.Material
function Engine.Material.New(arg1) end

---@param arg1 string
---@return Color
function Engine.Material:GetColor(arg1) end

---@param arg1 string
---@return number
function Engine.Material:GetFloat(arg1) end

---@param arg1 string
---@return Vector4
function Engine.Material:GetVector(arg1) end

---@param arg1 string
---@return boolean
function Engine.Material:HasProperty(arg1) end

---@param arg1 string
---@param arg2 Color
function Engine.Material:SetColor(arg1, arg2) end

---@param arg1 string
---@param arg2 number
function Engine.Material:SetFloat(arg1, arg2) end

---@param arg1 string
---@param arg2 Vector4
function Engine.Material:SetVector(arg1, arg2) end

---@class Engine.MeshCollider : Engine.Collider
---@field convex boolean
Engine.MeshCollider = {}

---@return Engine.MeshCollider
function Engine.MeshCollider.New() end

---@class Engine.Object
---@field name string
Engine.Object = {}

---@param arg1 Engine.Object
---@param arg2? number
function Engine.Object.Destroy(arg1, arg2) end

---@param arg1 Engine.Object
---@param arg2? Engine.Transform
---@return Engine.Object
function Engine.Object.Instantiate(arg1, arg2) end

---@param arg1 Engine.Object
function Engine.Object.KeepAcrossScenes(arg1) end

---@class Engine.Outline : Engine.Shadow
Engine.Outline = {}

---@return Engine.Outline
function Engine.Outline.New() end

---@class Engine.ParticleSystem : Engine.Behaviour
---@field duration number
---@field effectiveSize number read-only
---@field isPaused boolean read-only
---@field isPlaying boolean read-only
---@field isStopped boolean read-only
---@field loop boolean
---@field playOnAwake boolean
---@field scalingMode number
---@field simulationSpeed number
---@field startLifetime number
---@field startSize number
---@field startSpeed number
---@field time number read-only
Engine.ParticleSystem = {}

---@return Engine.ParticleSystem
function Engine.ParticleSystem.New() end

---@param arg1? boolean
function Engine.ParticleSystem:Clear(arg1) end

---@param arg1? boolean
function Engine.ParticleSystem:Pause(arg1) end

---@param arg1? boolean
function Engine.ParticleSystem:Play(arg1) end

---@param arg1? boolean
function Engine.ParticleSystem:Stop(arg1) end

---@class Engine.Physics2D
Engine.Physics2D = {}

---@param arg1 Engine.Collider2D
---@param arg2 Engine.Collider2D
---@return boolean
function Engine.Physics2D.GetIgnoreCollision(arg1, arg2) end

---@param arg1 Engine.Collider2D
---@param arg2 Engine.Collider2D
---@param arg3? boolean
function Engine.Physics2D.IgnoreCollision(arg1, arg2, arg3) end

---@param arg1 Vector2
---@return Engine.Collider2D
function Engine.Physics2D.OverlapPoint(arg1) end

---@enum Engine.PlayMode
Engine.PlayMode = {
    StopAll = 4,
    StopSameLayer = 0,
}

---@class Engine.PointerEventData : Engine.BaseEventData
---@field button number read-only
---@field clickCount number
---@field clickTime number
---@field delta Vector2
---@field dragging boolean
---@field eligibleForClick boolean
---@field enterEventCamera Engine.Camera read-only
---@field hovered table read-only
---@field lastPress Engine.SceneObject read-only
---@field pointerCurrentRaycast Engine.RaycastResult read-only
---@field pointerDrag Engine.SceneObject read-only
---@field pointerEnter Engine.SceneObject read-only
---@field pointerId number
---@field pointerPress Engine.SceneObject read-only
---@field pointerPressRaycast Engine.RaycastResult read-only
---@field position Vector2
---@field pressEventCamera Engine.Camera read-only
---@field pressPosition Vector2
---@field rawPointerPress Engine.SceneObject read-only
---@field scrollDelta Vector2
---@field useDragThreshold boolean
Engine.PointerEventData = {}

---@return Engine.PointerEventData
function Engine.PointerEventData.New() end

---@return boolean
function Engine.PointerEventData:IsPointerMoving() end

---@class Engine.Preferences
Engine.Preferences = {}

function Engine.Preferences.DeleteAll() end

---@param arg1 string
function Engine.Preferences.DeleteKey(arg1) end

---@param arg1 string
---@param arg2? number
---@return number
function Engine.Preferences.GetFloat(arg1, arg2) end

---@param arg1 string
---@param arg2? number
---@return number
function Engine.Preferences.GetInt(arg1, arg2) end

---@param arg1 string
---@param arg2? string
---@return string
function Engine.Preferences.GetString(arg1, arg2) end

---@param arg1 string
---@return boolean
function Engine.Preferences.HasKey(arg1) end

function Engine.Preferences.Save() end

---@param arg1 string
---@param arg2 number
function Engine.Preferences.SetFloat(arg1, arg2) end

---@param arg1 string
---@param arg2 number
function Engine.Preferences.SetInt(arg1, arg2) end

---@param arg1 string
---@param arg2 string
function Engine.Preferences.SetString(arg1, arg2) end

---@class Engine.QualitySettings
---@field antiAliasing number
---@field lodBias number
---@field masterTextureLimit number
---@field names table read-only
---@field pixelLightCount number
---@field shadowDistance number
---@field vSyncCount number
Engine.QualitySettings = {}

---@return number
function Engine.QualitySettings.GetQualityLevel() end

---@param arg1 number
---@param arg2? boolean
function Engine.QualitySettings.SetQualityLevel(arg1, arg2) end

---@enum Engine.QueueMode
Engine.QueueMode = {
    CompleteOthers = 0,
    PlayNow = 2,
}

---@class Engine.RawImage : Engine.MaskableGraphic
---@field texture Engine.Texture
---@field uvRect Engine.Rect
Engine.RawImage = {}

---@return Engine.RawImage
function Engine.RawImage.New() end

---@class Engine.RaycastResult
---@field depth number read-only
---@field distance number read-only
---@field index number read-only
---@field isValid boolean read-only
---@field module Engine.Camera read-only
---@field sceneObject Engine.SceneObject read-only
---@field screenPosition Vector2 read-only
---@field sortingOrder number read-only
---@field worldPosition Vector3 read-only
Engine.RaycastResult = {}

---@enum Engine.Reachability
Engine.Reachability = {
    NotReachable = 0,
    ReachableViaCarrier = 1,
    ReachableViaLocalArea = 2,
}

---@class Engine.Rect
---@field center Vector2 read-only
---@field height number
---@field size Vector2 read-only
---@field width number
---@field x number
---@field xMax number read-only
---@field xMin number read-only
---@field y number
---@field yMax number read-only
---@field yMin number read-only
Engine.Rect = {}

---@return Engine.Rect
function Engine.Rect.New() end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@return Engine.Rect
function Engine.Rect.New(arg1, arg2, arg3, arg4) end

---@param arg1 Vector2
---@return boolean
function Engine.Rect:Contains(arg1) end

---@class Engine.RectTransform : Engine.Transform
---@field anchorMax Vector2
---@field anchorMin Vector2
---@field anchoredPosition Vector2
---@field offsetMax Vector2
---@field offsetMin Vector2
---@field pivot Vector2
---@field rect Engine.Rect read-only
---@field sizeDelta Vector2
Engine.RectTransform = {}

---@return table
function Engine.RectTransform:GetWorldCorners() end

---@class Engine.RectTransformUtility
Engine.RectTransformUtility = {}

---@param arg1 Engine.RectTransform
---@param arg2 Vector2
---@param arg3 Engine.Camera
---@return boolean
function Engine.RectTransformUtility.RectangleContainsScreenPoint(arg1, arg2, arg3) end

---@param arg1 Engine.RectTransform
---@param arg2 Vector2
---@param arg3 Engine.Camera
---@return Vector2
function Engine.RectTransformUtility.ScreenPointToLocalPointInRectangle(arg1, arg2, arg3) end

---@param arg1 Engine.RectTransform
---@param arg2 Vector2
---@param arg3 Engine.Camera
---@return Vector3
function Engine.RectTransformUtility.ScreenPointToWorldPointInRectangle(arg1, arg2, arg3) end

---@param arg1 Engine.Camera
---@param arg2 Vector3
---@return Vector2
function Engine.RectTransformUtility.WorldToScreenPoint(arg1, arg2) end

---@class Engine.RenderSettings
---@field ambientIntensity number
---@field ambientLight Color
---@field fog boolean
---@field fogColor Color
---@field fogDensity number
---@field fogEndDistance number
---@field fogStartDistance number
Engine.RenderSettings = {}

---@class Engine.RenderTexture : Engine.Texture
---@field depth number
Engine.RenderTexture = {}

---@param ... any
---@return Engine.RenderTexture
function Engine.RenderTexture.New(...) end

---@param arg1 number
---@param arg2 number
---@param arg3? number
---@return Engine.RenderTexture
function Engine.RenderTexture.GetTemporary(arg1, arg2, arg3) end

---@param arg1 Engine.RenderTexture
function Engine.RenderTexture.ReleaseTemporary(arg1) end

---@return boolean
function Engine.RenderTexture:Create() end

---@param arg1 number
---@param arg2 number
---@return Color
function Engine.RenderTexture:GetPixel(arg1, arg2) end

---@return boolean
function Engine.RenderTexture:IsCreated() end

function Engine.RenderTexture:Release() end

---@class Engine.Renderer : Engine.Behaviour
---@field isVisible boolean read-only
---@field material Engine.Material
---@field sharedMaterial Engine.Material
---@field sortingLayerName string
---@field sortingOrder number
Engine.Renderer = {}

---@return Engine.Renderer
function Engine.Renderer.New() end

---@class Engine.Resources
Engine.Resources = {}

---@param arg1 string
---@param arg2? string
---@return Engine.Asset
function Engine.Resources.Load(arg1, arg2) end

---@param arg1 string
---@return table
function Engine.Resources.LoadAll(arg1) end

---@param arg1 string
---@return Engine.AssetRequest
function Engine.Resources.LoadAsync(arg1) end

---@return number
function Engine.Resources.UnloadUnusedAssets() end

---@class Engine.Rigidbody : Engine.Component
---@field angularDrag number
---@field angularVelocity Vector3
---@field drag number
---@field isKinematic boolean
---@field mass number
---@field useGravity boolean
---@field velocity Vector3
Engine.Rigidbody = {}

---@return Engine.Rigidbody
function Engine.Rigidbody.New() end

---@param arg1 Vector3
function Engine.Rigidbody:AddForce(arg1) end

---@class Engine.Scene
---@field isLoaded boolean read-only
---@field name string read-only
---@field rootCount number read-only
Engine.Scene = {}

---@return table
function Engine.Scene:GetRootObjects() end

---@class Engine.SceneManager
---@field sceneCount number read-only
Engine.SceneManager = {}

---@param arg1 string
---@return Engine.Scene
function Engine.SceneManager.CreateScene(arg1) end

---@return Engine.Scene
function Engine.SceneManager.GetActiveScene() end

---@param arg1 number
---@return Engine.Scene
function Engine.SceneManager.GetSceneAt(arg1) end

---@param arg1 string
---@return Engine.Scene
function Engine.SceneManager.GetSceneByName(arg1) end

---@param arg1 string
---@param arg2? boolean
---@return Engine.Scene
function Engine.SceneManager.LoadScene(arg1, arg2) end

---@param arg1 string
---@param arg2? boolean
---@return Engine.AsyncOperation
function Engine.SceneManager.LoadSceneAsync(arg1, arg2) end

---@param arg1 Engine.Scene
function Engine.SceneManager.SetActiveScene(arg1) end

---@param arg1 Engine.Scene
function Engine.SceneManager.UnloadScene(arg1) end

---@class Engine.SceneObject : Engine.Object
---@field activeInHierarchy boolean read-only
---@field activeSelf boolean read-only
---@field scene Engine.Scene read-only
---@field transform Engine.Transform read-only
Engine.SceneObject = {}

---@param arg1 string
---@return Engine.SceneObject
function Engine.SceneObject.Find(arg1) end

---@param arg1? string
---@return Engine.SceneObject
function Engine.SceneObject.New(arg1) end

---@param arg1 string
---@return Engine.Component
function Engine.SceneObject:AddComponent(arg1) end

---@param arg1 string
---@return Engine.Component
function Engine.SceneObject:GetComponent(arg1) end

---@param arg1 string
---@param arg2? boolean
---@return Engine.Component
function Engine.SceneObject:GetComponentInChildren(arg1, arg2) end

---@param arg1 string
---@return Engine.Component
function Engine.SceneObject:GetComponentInParent(arg1) end

---@param arg1 string
---@return table
function Engine.SceneObject:GetComponents(arg1) end

---@param arg1 boolean
function Engine.SceneObject:SetActive(arg1) end

---@class Engine.Screen
---@field height number read-only
---@field sleepTimeout number
---@field width number read-only
Engine.Screen = {}

---@class Engine.ScriptBehaviour : Engine.Behaviour
Engine.ScriptBehaviour = {}

---@return boolean
function Engine.ScriptBehaviour:IsActive() end

---@return boolean
function Engine.ScriptBehaviour:IsDestroyed() end

function Engine.ScriptBehaviour:StopAllCoroutines() end

---@class Engine.ScrollRect : Engine.UIBehaviour
---@field content Engine.RectTransform
---@field decelerationRate number
---@field elasticity number
---@field horizontal boolean
---@field horizontalNormalizedPosition number
---@field horizontalScrollbar Engine.Scrollbar
---@field inertia boolean
---@field movementType number
---@field normalizedPosition Vector2
---@field onValueChanged Engine.UIEvent read-only
---@field scrollSensitivity number
---@field velocity Vector2
---@field vertical boolean
---@field verticalNormalizedPosition number
---@field verticalScrollbar Engine.Scrollbar
---@field viewport Engine.RectTransform
Engine.ScrollRect = {}

---@return Engine.ScrollRect
function Engine.ScrollRect.New() end

function Engine.ScrollRect:StopMovement() end

---@class Engine.Scrollbar : Engine.Selectable
---@field direction number
---@field handleRect Engine.RectTransform
---@field numberOfSteps number
---@field onValueChanged Engine.UIEvent read-only
---@field size number
---@field value number
Engine.Scrollbar = {}

---@return Engine.Scrollbar
function Engine.Scrollbar.New() end

---@param arg1 number
function Engine.Scrollbar:SetValueWithoutNotify(arg1) end

---@class Engine.Selectable : Engine.UIBehaviour
---@field colorMultiplier number
---@field disabledColor Color
---@field fadeDuration number
---@field highlightedColor Color
---@field interactable boolean
---@field normalColor Color
---@field pressedColor Color
---@field selectedColor Color
---@field targetGraphic Engine.Graphic
---@field transition number
---@field allSelectables table read-only
Engine.Selectable = {}

---@return Engine.Selectable
function Engine.Selectable.New() end

---@return boolean
function Engine.Selectable:IsInteractable() end

function Engine.Selectable:Select() end

---@class Engine.Sequence : Engine.Tween
Engine.Sequence = {}

---@param arg1 Engine.Tween
---@return Engine.Sequence
function Engine.Sequence:Append(arg1) end

---@param arg1 function
---@return Engine.Sequence
function Engine.Sequence:AppendCallback(arg1) end

---@param arg1 number
---@return Engine.Sequence
function Engine.Sequence:AppendInterval(arg1) end

---@param arg1 number
---@param arg2 Engine.Tween
---@return Engine.Sequence
function Engine.Sequence:Insert(arg1, arg2) end

---@param arg1 number
---@param arg2 function
---@return Engine.Sequence
function Engine.Sequence:InsertCallback(arg1, arg2) end

---@class Engine.Shader : Engine.Object
---@field isSupported boolean read-only
Engine.Shader = {}

---@param arg1 string
---@return Engine.Shader
function Engine.Shader.Find(arg1) end

---@class Engine.Shadow : Engine.BaseMeshEffect
---@field effectColor Color
---@field effectDistance Vector2
---@field useGraphicAlpha boolean
Engine.Shadow = {}

---@return Engine.Shadow
function Engine.Shadow.New() end

---@class Engine.SkeletonAnimation : Engine.Behaviour
---@field AnimationName string
---@field initialSkinName string
---@field loop boolean
---@field skeletonDataAsset any
---@field sortingOrder number
---@field timeScale number
---@field unitsPerWorldUnit number
---@field valid boolean read-only
Engine.SkeletonAnimation = {}

---@return Engine.SkeletonAnimation
function Engine.SkeletonAnimation.New() end

---@param arg1 boolean
function Engine.SkeletonAnimation:Initialize(arg1) end

---@class Engine.SkeletonDataAsset : Engine.TextAsset
Engine.SkeletonDataAsset = {}

---@class Engine.SkeletonGraphic : Engine.MaskableGraphic
---@field initialSkinName string
---@field skeletonDataAsset any
---@field startingAnimation string
---@field startingLoop boolean
---@field timeScale number
---@field unitsPerCanvasUnit number
---@field valid boolean read-only
Engine.SkeletonGraphic = {}

---@return Engine.SkeletonGraphic
function Engine.SkeletonGraphic.New() end

---@param arg1 boolean
function Engine.SkeletonGraphic:Initialize(arg1) end

---@enum Engine.SkinWeights
Engine.SkinWeights = {
    Auto = 0,
    FourBones = 4,
    OneBone = 1,
    TwoBones = 2,
    Unlimited = 255,
}

---@class Engine.SkinnedMeshRenderer : Engine.Renderer
---@field quality number
---@field updateWhenOffscreen boolean
Engine.SkinnedMeshRenderer = {}

---@return Engine.SkinnedMeshRenderer
function Engine.SkinnedMeshRenderer.New() end

---@enum Engine.SleepTimeout
Engine.SleepTimeout = {
    NeverSleep = -1,
    SystemSetting = -2,
}

---@class Engine.Slider : Engine.Selectable
---@field direction number
---@field fillRect Engine.RectTransform
---@field handleRect Engine.RectTransform
---@field maxValue number
---@field minValue number
---@field normalizedValue number
---@field onValueChanged Engine.UIEvent read-only
---@field value number
---@field wholeNumbers boolean
Engine.Slider = {}

---@return Engine.Slider
function Engine.Slider.New() end

---@param arg1 number
function Engine.Slider:SetValueWithoutNotify(arg1) end

---@enum Engine.Space
Engine.Space = {
    Self = 1,
    World = 0,
}

---@class Engine.SphereCollider : Engine.Collider
---@field radius number
Engine.SphereCollider = {}

---@return Engine.SphereCollider
function Engine.SphereCollider.New() end

---@class Engine.Sprite : Engine.Asset
---@field border Vector4 read-only
---@field pivot Vector2 read-only
---@field pixelsPerUnit number read-only
---@field rect Engine.Rect read-only
---@field texture Engine.Texture read-only
Engine.Sprite = {}

---@param arg1 Engine.Texture
---@param arg2 any
---@param arg3? Vector2
---@param arg4? number
---@param arg5? Vector4
---@return Engine.Sprite
function Engine.Sprite.Create(arg1, arg2, arg3, arg4, arg5) end

---@class Engine.SpriteRenderer : Engine.Behaviour
---@field color Color
---@field flipX boolean
---@field flipY boolean
---@field sortingOrder number
---@field sprite Engine.Sprite
Engine.SpriteRenderer = {}

---@return Engine.SpriteRenderer
function Engine.SpriteRenderer.New() end

---@class Engine.Text : Engine.MaskableGraphic
---@field alignment number
---@field font Engine.Font
---@field fontSize number
---@field fontStyle number
---@field horizontalOverflow number
---@field lineSpacing number
---@field preferredHeight number read-only
---@field preferredWidth number read-only
---@field supportRichText boolean
---@field text string
---@field verticalOverflow number
Engine.Text = {}

---@return Engine.Text
function Engine.Text.New() end

---@class Engine.TextAsset : Engine.Asset
---@field bytes string read-only
---@field text string read-only
Engine.TextAsset = {}

---@class Engine.TextMesh : Engine.Behaviour
---@field alignment number
---@field anchor number
---@field characterSize number
---@field color Color
---@field font Engine.Font
---@field fontSize number
---@field lineSpacing number
---@field sortingOrder number
---@field text string
Engine.TextMesh = {}

---@return Engine.TextMesh
function Engine.TextMesh.New() end

---@class Engine.Texture : Engine.Asset
---@field filterMode number
---@field height number read-only
---@field width number read-only
---@field wrapMode number
Engine.Texture = {}

---@class Engine.Texture2D : Engine.Texture
Engine.Texture2D = {}

---@param arg1 number
---@param arg2 number
---@return Engine.Texture2D
function Engine.Texture2D.New(arg1, arg2) end

function Engine.Texture2D:Apply() end

---@param arg1? number
---@return string
function Engine.Texture2D:EncodeToJPG(arg1) end

---@return string
function Engine.Texture2D:EncodeToPNG() end

---@param arg1 number
---@param arg2 number
---@return Color
function Engine.Texture2D:GetPixel(arg1, arg2) end

---@param arg1 string
---@return boolean
function Engine.Texture2D:LoadImage(arg1) end

---@param arg1 number
---@param arg2 number
function Engine.Texture2D:Resize(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@param arg3 Color
function Engine.Texture2D:SetPixel(arg1, arg2, arg3) end

---@class Engine.Time
---@field deltaTime number read-only
---@field fixedDeltaTime number
---@field fixedTime number read-only
---@field frameCount number read-only
---@field inFixedTimeStep boolean read-only
---@field realtimeSinceStartup number read-only
---@field time number read-only
---@field timeScale number
---@field unscaledDeltaTime number read-only
---@field unscaledTime number read-only
Engine.Time = {}

---@class Engine.Toggle : Engine.Selectable
---@field graphic Engine.Graphic
---@field group Engine.ToggleGroup
---@field isOn boolean
---@field onValueChanged Engine.UIEvent read-only
---@field toggleTransition number
Engine.Toggle = {}

---@return Engine.Toggle
function Engine.Toggle.New() end

---@param arg1 boolean
function Engine.Toggle:SetIsOnWithoutNotify(arg1) end

---@class Engine.ToggleGroup : Engine.UIBehaviour
---@field allowSwitchOff boolean
Engine.ToggleGroup = {}

---@return Engine.ToggleGroup
function Engine.ToggleGroup.New() end

---@return table
function Engine.ToggleGroup:ActiveToggles() end

---@return boolean
function Engine.ToggleGroup:AnyTogglesOn() end

function Engine.ToggleGroup:EnsureValidState() end

---@return Engine.Toggle
function Engine.ToggleGroup:GetFirstActiveToggle() end

---@param arg1 Engine.Toggle
---@param arg2? boolean
function Engine.ToggleGroup:NotifyToggleOn(arg1, arg2) end

---@param arg1 Engine.Toggle
function Engine.ToggleGroup:RegisterToggle(arg1) end

---@param arg1? boolean
function Engine.ToggleGroup:SetAllTogglesOff(arg1) end

---@param arg1 Engine.Toggle
function Engine.ToggleGroup:UnregisterToggle(arg1) end

---@class Engine.Touch
---@field deltaPosition Vector2 read-only
---@field fingerId number read-only
---@field phase number read-only
---@field position Vector2 read-only
Engine.Touch = {}

---@enum Engine.TouchPhase
Engine.TouchPhase = {
    Began = 0,
    Canceled = 4,
    Ended = 3,
    Moved = 1,
    Stationary = 2,
}

---@class Engine.TrackEntry
---@field animationName string read-only
---@field delay number
---@field duration number read-only
---@field loop boolean
---@field timeScale number
---@field trackIndex number
---@field trackTime number
Engine.TrackEntry = {}

---@class Engine.Transform : Engine.Component
---@field childCount number read-only
---@field eulerAngles Vector3
---@field localEulerAngles Vector3
---@field localPosition Vector3
---@field localRotation Quaternion
---@field localScale Vector3
---@field lossyScale Vector3 read-only
---@field parent Engine.Transform
---@field position Vector3
---@field root Engine.Transform read-only
---@field rotation Quaternion
Engine.Transform = {}

---@param arg1 string
---@return Engine.Transform
function Engine.Transform:Find(arg1) end

---@param arg1 number
---@return Engine.Transform
function Engine.Transform:GetChild(arg1) end

---@return number
function Engine.Transform:GetSiblingIndex() end

---@param arg1 Vector3
---@return Vector3
function Engine.Transform:InverseTransformPoint(arg1) end

---@param arg1 Engine.Transform
---@return boolean
function Engine.Transform:IsChildOf(arg1) end

function Engine.Transform:SetAsFirstSibling() end

function Engine.Transform:SetAsLastSibling() end

---@param arg1 Engine.Transform
---@param arg2? boolean
function Engine.Transform:SetParent(arg1, arg2) end

---@param arg1 number
function Engine.Transform:SetSiblingIndex(arg1) end

---@param arg1 Vector3
---@return Vector3
function Engine.Transform:TransformPoint(arg1) end

---@param arg1 Vector3
---@param arg2? number
function Engine.Transform:Translate(arg1, arg2) end

---@class Engine.Tween
Engine.Tween = {}

---@return Engine.Tween
function Engine.Tween:Complete() end

---@return number
function Engine.Tween:CompletedLoops() end

---@return number
function Engine.Tween:Delay() end

---@return number
function Engine.Tween:Duration() end

---@return Engine.Tween
function Engine.Tween:From() end

---@return boolean
function Engine.Tween:IsActive() end

---@return boolean
function Engine.Tween:IsComplete() end

---@return boolean
function Engine.Tween:IsPlaying() end

function Engine.Tween:Kill() end

---@param arg1 boolean
function Engine.Tween:Kill(arg1) end

---@return number
function Engine.Tween:Loops() end

---@param arg1 function
---@return Engine.Tween
function Engine.Tween:OnComplete(arg1) end

---@param arg1 function
---@return Engine.Tween
function Engine.Tween:OnKill(arg1) end

---@param arg1 function
---@return Engine.Tween
function Engine.Tween:OnPause(arg1) end

---@param arg1 function
---@return Engine.Tween
function Engine.Tween:OnPlay(arg1) end

---@param arg1 function
---@return Engine.Tween
function Engine.Tween:OnRewind(arg1) end

---@param arg1 function
---@return Engine.Tween
function Engine.Tween:OnStart(arg1) end

---@param arg1 function
---@return Engine.Tween
function Engine.Tween:OnStepComplete(arg1) end

---@param arg1 function
---@return Engine.Tween
function Engine.Tween:OnUpdate(arg1) end

---@return Engine.Tween
function Engine.Tween:Pause() end

---@return Engine.Tween
function Engine.Tween:Play() end

---@return Engine.Tween
function Engine.Tween:Restart() end

---@return Engine.Tween
function Engine.Tween:Rewind() end

---@param arg1 boolean
---@return Engine.Tween
function Engine.Tween:SetAutoKill(arg1) end

---@param arg1 number
---@return Engine.Tween
function Engine.Tween:SetDelay(arg1) end

---@param arg1 number
---@return Engine.Tween
function Engine.Tween:SetEase(arg1) end

---@param arg1 number
---@return Engine.Tween
function Engine.Tween:SetLoops(arg1) end

---@param arg1 number
---@param arg2 number
---@return Engine.Tween
function Engine.Tween:SetLoops(arg1, arg2) end

---@class Engine.UIBehaviour : Engine.ScriptBehaviour
Engine.UIBehaviour = {}

---@class Engine.UIEvent
---@field listenerCount number read-only
Engine.UIEvent = {}

---@return Engine.UIEvent
function Engine.UIEvent.New() end

---@param arg1 function
function Engine.UIEvent:AddListener(arg1) end

---@param arg1? table
function Engine.UIEvent:Invoke(arg1) end

function Engine.UIEvent:RemoveAllListeners() end

---@param arg1 function
function Engine.UIEvent:RemoveListener(arg1) end

---@class Engine.WebDownload : Engine.WebRequest
---@field isDone boolean read-only
Engine.WebDownload = {}

---@param ... any
---@return Engine.WebDownload
function Engine.WebDownload.New(...) end

function Engine.WebDownload:Dispose() end

---@class Engine.WebRequest : Engine.AsyncOperation
---@field bytes string read-only
---@field error any read-only
---@field isHttpError boolean read-only
---@field isNetworkError boolean read-only
---@field method string read-only
---@field responseCode number read-only
---@field text string read-only
---@field timeout number
---@field url string read-only
Engine.WebRequest = {}

---@param arg1 string
---@param arg2 string
---@return Engine.WebRequest
function Engine.WebRequest.New(arg1, arg2) end

---@param arg1 string
---@return Engine.WebRequest
function Engine.WebRequest.Get(arg1) end

---@param arg1 string
---@param arg2? string
---@return Engine.WebRequest
function Engine.WebRequest.Post(arg1, arg2) end

function Engine.WebRequest:Abort() end

---@param arg1 string
---@param arg2 string
function Engine.WebRequest:AddFormField(arg1, arg2) end

---@param arg1? function
---@return Engine.WebRequest
function Engine.WebRequest:SendWebRequest(arg1) end

---@param arg1 string
---@param arg2 string
function Engine.WebRequest:SetRequestHeader(arg1, arg2) end

---@enum Engine.WrapMode
Engine.WrapMode = {
    Clamp = 1,
    ClampForever = 8,
    Default = 0,
    Loop = 2,
    Once = 1,
    PingPong = 4,
}
