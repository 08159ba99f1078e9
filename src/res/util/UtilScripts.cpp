// The utility service's script forwards (CallMethod, GetDictionary), and the script binding of the utility
// operations: files and folders, hashes and Base64, numbers, random values, time and network facts.
//
// The forwards to the encrypted file store and the text filter (LoadFileByXXTea, SaveFileByXXTea, IsStFilter)
// are registered onto the same class from the network and data library, which sits above this one and owns
// those services. The scene-tree helpers register with the engine's scene objects.
#include <map>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "host/HostServices.h"
#include "res/util/Util.h"

namespace hearth::res {

namespace {

// What GetDictionary hands to scripts: a string-to-string map as a host object, since a script table can only
// be made on the script side.
class StringDictionary final : public core::Object {
public:
    explicit StringDictionary(std::map<std::string, std::string> entries) : entries_(std::move(entries)) {}

    std::optional<std::string> get(const std::string& key) const {
        auto it = entries_.find(key);
        if (it == entries_.end()) return std::nullopt;
        return it->second;
    }
    void set(const std::string& key, const std::string& value) { entries_[key] = value; }
    bool containsKey(const std::string& key) const { return entries_.count(key) != 0; }
    bool remove(const std::string& key) { return entries_.erase(key) != 0; }
    int count() const { return static_cast<int>(entries_.size()); }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        out.reserve(entries_.size());
        for (const auto& [k, v] : entries_) out.push_back(k);
        return out;
    }
    void add(const std::string& key, const std::string& value) {
        if (!entries_.emplace(key, value).second) throw core::Error("StringDictionary.Add: the key '" + key + "' is already present");
    }

private:
    std::map<std::string, std::string> entries_;
};

core::Value callMethodFromScript(const core::Value* args, std::size_t count) {
    if (count < 2 || !args[0].isText() || !args[1].isText())
        throw core::Error("Util.CallMethod: needs the module name and the function name as strings");
    core::Values rest(args + 2, args + count);
    auto results = Util::CallMethod(args[0].asText(), args[1].asText(), rest);
    if (!results) return {};
    return core::Value(std::move(*results));
}

} // namespace

std::optional<core::Values> Util::CallMethod(const std::string& module, const std::string& func, const core::Values& args) {
    // No script host yet (or no longer): nothing, as scripts expect from a call that could not be made.
    return host::HostServices::callFunction(module + "." + func, args);
}

std::map<std::string, std::string> Util::GetDictionary(const std::string& key, const std::string& value) {
    return {{key, value}};
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<StringDictionary>(r, "StringDictionary")
        .method("get_Item", &StringDictionary::get)
        .method("set_Item", &StringDictionary::set)
        .method("ContainsKey", &StringDictionary::containsKey)
        .method("Remove", &StringDictionary::remove)
        .method("Add", &StringDictionary::add)
        .property("Count", &StringDictionary::count)
        .property("Keys", &StringDictionary::keys);

    // Every member that scripts use; Get, Add and Curl_rand are for host code only.
    core::ClassBuilder<Util>(r, "Util")
        // files and folders
        .staticMethod("HasFile", &Util::HasFile)
        .staticMethod("ReadFile", &Util::ReadFile)
        .staticMethod("WriteFile", &Util::WriteFile)
        .staticMethod("ReadBytes", &Util::ReadBytes)
        .staticMethod("WriteBytes", &Util::WriteBytes)
        .staticMethod("CreateDirectory", &Util::CreateDirectory)
        .staticMethod("DeleteDirectory", &Util::DeleteDirectory)
        .staticMethod("ClearDirectory", &Util::ClearDirectory)
        .staticMethod("RemoveFile", &Util::RemoveFile)
        .staticMethod("RenameFile", &Util::RenameFile)
        .staticMethod("CopyFolder", &Util::CopyFolder)
        .staticMethod("CopyFile", &Util::CopyFile)
        // hashes and encodings
        .staticMethod("Md5", &Util::Md5)
        .staticMethod("md5", &Util::md5)
        .staticMethod("md5file", &Util::md5file)
        .staticMethod("GetHash", &Util::GetHash)
        .staticMethod("Base64", &Util::Base64)
        .staticMethod("FromBase64", &Util::FromBase64)
        .staticMethod("FromBase64String", &Util::FromBase64String)
        // numbers, random values, time
        .staticMethod("Int", &Util::Int)
        .staticMethod("Long", &Util::Long)
        .staticMethod("Float", &Util::Float)
        .staticMethod("Random", &Util::Random)
        .staticMethod("RandomF", &Util::RandomF)
        .staticMethod("RandomString", &Util::RandomString)
        .staticMethod("SetRandSeed", &Util::SetRandSeed)
        .staticMethod("GetRandSeed", &Util::GetRandSeed)
        .staticMethod("Rand", &Util::Rand)
        .staticMethod("RandF", &Util::RandF)
        .staticMethod("GetRandomSequence", &Util::GetRandomSequence)
        .staticMethod("GetTime", &Util::GetTime)
        .staticMethod("DateTimeCompare", &Util::DateTimeCompare)
        // network
        .staticProperty("NetAvailable", &Util::NetAvailable)
        .staticProperty("IsWifi", &Util::IsWifi)
        .staticMethod("GetIP", &Util::GetIP)
        .staticMethod("GetLocalIp", &Util::GetLocalIp)
        // scripts
        .rawStaticMethod("CallMethod", &callMethodFromScript)
        .staticMethod("GetDictionary",
                      +[](const std::string& key, const std::string& value) {
                          return std::make_shared<StringDictionary>(Util::GetDictionary(key, value));
                      })
        .staticField("userId", &Util::userId);
});

} // namespace hearth::res
