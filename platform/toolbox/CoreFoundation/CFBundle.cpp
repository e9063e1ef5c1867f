#include "toolbox/CoreFoundation/CFBundle.h"

#include "toolbox/CoreFoundation/CFNumber.h"
#include "toolbox/CoreFoundation/CFPropertyList.h"
#include "toolbox/CoreFoundation/CFRuntimeObject.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/storage/Resources.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");

struct __CFBundle : toolbox::CFRuntimeObject {
    static constexpr CFTypeID kTypeID = toolbox::kCFBundleTypeID;

    __CFBundle()
        : CFRuntimeObject(kTypeID)
    {
    }

    ~__CFBundle() override { CFRelease(info); }

    std::u16string Description() const override { return toolbox::Utf8ToUtf16("CFBundle " + path); }

    std::string path;
    std::string resourcesPath;
    std::string executablePath;
    std::string resourceFilePath;
    CFDictionaryRef info = nullptr;
    std::string infoProblem;
    bool isMain = false;
    std::mutex lock;
    void* handle = nullptr;
};

namespace {

// Property lists larger than this are not Info.plists.
constexpr std::uintmax_t kMaxInfoSize = 16 << 20;

std::mutex sRegistryLock;
// Every bundle made, by folder; the registry holds one reference to each for the life of the process.
std::map<std::string, __CFBundle*>& Registry()
{
    static auto* registry = new std::map<std::string, __CFBundle*>;
    return *registry;
}

__CFBundle* AsBundle(CFBundleRef ref)
{
    return toolbox::CFMutableObjectCast<__CFBundle>(ref);
}

void Report(const __CFBundle* bundle, const std::string& problem)
{
    fprintf(stderr, "CFBundle %s: %s\n", bundle->path.c_str(), problem.c_str());
}

CFDictionaryRef EmptyDictionary()
{
    return CFDictionaryCreate(
        kCFAllocatorDefault, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

// The Info.plist could not be used: the problem is reported and kept for the program to tell its user.
CFDictionaryRef RefuseInfo(__CFBundle* bundle, const std::string& problem)
{
    Report(bundle, problem);
    bundle->infoProblem = problem;
    return EmptyDictionary();
}

CFDictionaryRef ReadInfoDictionary(__CFBundle* bundle, const fs::path& file)
{
    std::error_code error;
    std::uintmax_t size = fs::file_size(file, error);
    if (error)
        return EmptyDictionary();
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream contents;
    if (size > kMaxInfoSize || !(contents << stream.rdbuf()))
        return RefuseInfo(bundle, "cannot read " + file.string());
    std::string text = contents.str();
    CFDataRef data
        = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
    CFStringRef problem = nullptr;
    CFPropertyListRef info
        = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, &problem);
    CFRelease(data);
    if (CFGetTypeID(info) == CFDictionaryGetTypeID())
        return static_cast<CFDictionaryRef>(info);
    std::string reason = file.string() + ": " + (problem ? toolbox::CFStringGetUtf8(problem) : "not a dictionary");
    CFRelease(problem);
    CFRelease(info);
    return RefuseInfo(bundle, reason);
}

std::string InfoString(const __CFBundle* bundle, CFStringRef key)
{
    CFTypeRef value = CFDictionaryGetValue(bundle->info, key);
    return CFGetTypeID(value) == CFStringGetTypeID() ? toolbox::CFStringGetUtf8(static_cast<CFStringRef>(value)) : "";
}

// Lays out a bundle for a folder: its shape, Info.plist, executable and resources.
__CFBundle* NewBundle(const fs::path& folder, const std::string& executable)
{
    auto* bundle = new __CFBundle;
    bundle->path = folder.string();
    std::error_code error;
    fs::path contents = fs::is_directory(folder / "Contents", error) ? folder / "Contents" : folder;
    bundle->resourcesPath = (contents / "Resources").string();
    bundle->info = ReadInfoDictionary(bundle, contents / "Info.plist");
    std::string name = InfoString(bundle, kCFBundleExecutableKey);
    if (name.empty() || name.find('/') != std::string::npos)
        name = folder.stem().string();
    fs::path executableFolder = contents == folder ? folder : contents / "MacOS";
    bundle->executablePath = executable.empty() ? (executableFolder / name).string() : executable;
    bundle->resourceFilePath = (contents / "Resources" / (name + ".rsrc")).string();
    return bundle;
}

// The registered bundle of a folder, made when there is none yet; not retained for the caller.
__CFBundle* RegisteredBundle(const std::string& path, const std::string& executable = std::string())
{
    std::error_code error;
    fs::path folder = fs::weakly_canonical(fs::path(path), error);
    if (error || !fs::is_directory(folder, error))
        return nullptr;
    std::lock_guard<std::mutex> guard(sRegistryLock);
    __CFBundle*& bundle = Registry()[folder.string()];
    if (!bundle)
        bundle = NewBundle(folder, executable);
    return bundle;
}

__CFBundle* MainBundle()
{
    static __CFBundle* main = [] {
        std::error_code error;
        fs::path program = fs::read_symlink("/proc/self/exe", error);
        fs::path folder = program.parent_path();
        bool inBundle = folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents";
        __CFBundle* bundle = RegisteredBundle(inBundle ? folder.parent_path().parent_path() : folder, program.string());
        if (bundle)
            bundle->isMain = true;
        return bundle;
    }();
    return main;
}

bool HasIdentifier(const __CFBundle* bundle, const std::string& identifier)
{
    return bundle && InfoString(bundle, kCFBundleIdentifierKey) == identifier;
}

__CFBundle* FindRegistered(const std::string& identifier)
{
    std::lock_guard<std::mutex> guard(sRegistryLock);
    for (auto& [path, bundle] : Registry()) {
        if (HasIdentifier(bundle, identifier))
            return bundle;
    }
    return nullptr;
}

__CFBundle* FindInMainBundleFolders(const std::string& identifier)
{
    __CFBundle* main = MainBundle();
    if (!main)
        return nullptr;
    fs::path contents = fs::path(main->resourcesPath).parent_path();
    for (const char* name : { "Frameworks", "Plugins", "PlugIns" }) {
        std::error_code error;
        for (fs::directory_iterator it(contents / name, error), end; !error && it != end; it.increment(error)) {
            __CFBundle* candidate = it->is_directory(error) ? RegisteredBundle(it->path().string()) : nullptr;
            if (HasIdentifier(candidate, identifier))
                return candidate;
        }
    }
    return nullptr;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "MM[.m[.b]][stage NNN]" as the classic version: major (two BCD digits), minor and bug-fix (a digit each),
// stage (d, a, b or f), build (0 to 255).
UInt32 ParseVersion(const std::string& text)
{
    size_t pos = 0;
    auto digits = [&](size_t most) {
        UInt32 value = 0;
        size_t start = pos;
        while (pos < text.size() && IsDigit(text[pos]) && pos - start < most)
            value = value * 10 + UInt32(text[pos++] - '0');
        return pos > start ? value : 0xFFFFFFFFU;
    };
    UInt32 major = digits(2);
    if (major == 0xFFFFFFFFU || (pos < text.size() && IsDigit(text[pos])))
        return 0;
    UInt32 minorAndBug[2] = { 0, 0 };
    for (UInt32& part : minorAndBug) {
        if (pos >= text.size() || text[pos] != '.')
            break;
        ++pos;
        part = digits(1);
        if (part == 0xFFFFFFFFU)
            return 0;
    }
    UInt32 stage = finalStage, build = 0;
    if (pos < text.size()) {
        static const std::map<std::string, UInt32> kStages = { { "d", developStage }, { "a", alphaStage },
            { "b", betaStage }, { "f", finalStage }, { "fc", finalStage } };
        size_t start = pos;
        while (pos < text.size() && !IsDigit(text[pos]))
            ++pos;
        auto found = kStages.find(text.substr(start, pos - start));
        build = digits(3);
        if (found == kStages.end() || build > 255 || pos != text.size())
            return 0;
        stage = found->second;
    }
    UInt32 majorBCD = ((major / 10) << 4) | (major % 10);
    return (majorBCD << 24) | (minorAndBug[0] << 20) | (minorAndBug[1] << 16) | (stage << 8) | build;
}

bool LoadLocked(__CFBundle* bundle)
{
    if (bundle->handle)
        return true;
    if (bundle->isMain) {
        bundle->handle = dlopen(nullptr, RTLD_LAZY);
        return bundle->handle != nullptr;
    }
    std::error_code error;
    if (!fs::is_regular_file(bundle->executablePath, error)) {
        Report(bundle, "no executable " + bundle->executablePath);
        return false;
    }
    // Bound now: code that calls a function nobody provides is refused here, not at its first call.
    bundle->handle = dlopen(bundle->executablePath.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!bundle->handle) {
        const char* reason = dlerror();
        Report(bundle, reason ? reason : "cannot load the executable");
    }
    return bundle->handle != nullptr;
}

void* Symbol(CFBundleRef ref, CFStringRef name)
{
    __CFBundle* bundle = AsBundle(ref);
    if (!bundle || CFGetTypeID(name) != CFStringGetTypeID())
        return nullptr;
    std::lock_guard<std::mutex> guard(bundle->lock);
    if (!LoadLocked(bundle))
        return nullptr;
    return dlsym(bundle->handle, toolbox::CFStringGetUtf8(name).c_str());
}

CFURLRef URLOfFile(const fs::path& file)
{
    std::error_code error;
    return fs::exists(file, error) ? toolbox::CFURLCreateWithPath(file.string(), fs::is_directory(file, error))
                                   : nullptr;
}

} // namespace

CFTypeID CFBundleGetTypeID()
{
    return toolbox::kCFBundleTypeID;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    std::string path = toolbox::CFURLGetPath(bundleURL);
    __CFBundle* bundle = path.empty() ? nullptr : RegisteredBundle(path);
    return bundle ? static_cast<CFBundleRef>(const_cast<void*>(CFRetain(bundle))) : nullptr;
}

CFBundleRef CFBundleGetMainBundle()
{
    return MainBundle();
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID)
{
    if (CFGetTypeID(bundleID) != CFStringGetTypeID())
        return nullptr;
    std::string identifier = toolbox::CFStringGetUtf8(bundleID);
    MainBundle();
    __CFBundle* bundle = FindRegistered(identifier);
    return bundle ? bundle : FindInMainBundleFolders(identifier);
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleIdentifierKey);
    return CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b ? b->info : nullptr;
}

std::string toolbox::CFBundleGetInfoProblem(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b ? b->infoProblem : std::string();
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
{
    return CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle), key);
}

UInt32 CFBundleGetVersionNumber(CFBundleRef bundle)
{
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleVersionKey);
    SInt32 number = 0;
    if (CFGetTypeID(value) == CFNumberGetTypeID()
        && CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number))
        return UInt32(number);
    if (CFGetTypeID(value) == CFStringGetTypeID())
        return ParseVersion(toolbox::CFStringGetUtf8(static_cast<CFStringRef>(value)));
    return 0;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b ? toolbox::CFURLCreateWithPath(b->path, true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b ? URLOfFile(b->executablePath) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b ? toolbox::CFURLCreateWithPath(b->resourcesPath, true) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(
    CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType, CFStringRef subDirName)
{
    __CFBundle* b = AsBundle(bundle);
    if (!b || CFGetTypeID(resourceName) != CFStringGetTypeID())
        return nullptr;
    std::string name = toolbox::CFStringGetUtf8(resourceName);
    std::string type = resourceType ? toolbox::CFStringGetUtf8(resourceType) : "";
    if (!type.empty())
        name += type.starts_with('.') ? type : "." + type;
    fs::path relative = subDirName ? fs::path(toolbox::CFStringGetUtf8(subDirName)) / name : fs::path(name);
    for (const char* localisation : { "", "Base.lproj", "English.lproj", "en.lproj" }) {
        if (CFURLRef url = URLOfFile(fs::path(b->resourcesPath) / localisation / relative))
            return url;
    }
    return nullptr;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    if (!b)
        return false;
    std::lock_guard<std::mutex> guard(b->lock);
    return LoadLocked(b);
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    if (!b)
        return false;
    std::lock_guard<std::mutex> guard(b->lock);
    return b->handle != nullptr;
}

void CFBundleUnloadExecutable(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    if (!b)
        return;
    std::lock_guard<std::mutex> guard(b->lock);
    if (b->handle && !b->isMain)
        dlclose(b->handle);
    b->handle = nullptr;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
    return Symbol(bundle, functionName);
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName)
{
    return Symbol(bundle, symbolName);
}

CFBundleRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    FSRef file;
    HFSUniStr255 dataFork;
    ResFileRefNum refNum = kResFileNotOpened;
    if (!b || FSPathMakeRef(reinterpret_cast<const UInt8*>(b->resourceFilePath.c_str()), &file, nullptr) != noErr
        || FSGetDataForkName(&dataFork) != noErr
        || FSOpenResourceFile(&file, dataFork.length, dataFork.unicode, fsRdPerm, &refNum) != noErr)
        return kResFileNotOpened;
    return refNum;
}

void CFBundleCloseBundleResourceMap(CFBundleRef bundle, CFBundleRefNum refNum)
{
    if (AsBundle(bundle) && refNum != kResFileNotOpened)
        CloseResFile(refNum);
}
