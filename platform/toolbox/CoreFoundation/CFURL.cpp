#include "toolbox/CoreFoundation/CFURL.h"

#include "toolbox/CoreFoundation/CFRuntimeObject.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/storage/Files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

struct __CFURL : toolbox::CFRuntimeObject {
    static constexpr CFTypeID kTypeID = toolbox::kCFURLTypeID;

    __CFURL(std::string absolutePath, bool directory)
        : CFRuntimeObject(kTypeID)
        , path(std::move(absolutePath))
        , isDirectory(directory)
    {
    }

    bool Equals(const CFRuntimeObject& other) const override
    {
        auto& url = static_cast<const __CFURL&>(other);
        return path == url.path && isDirectory == url.isDirectory;
    }

    CFHashCode Hash() const override { return std::hash<std::string>()(path); }

    std::u16string Description() const override
    {
        return toolbox::Utf8ToUtf16("file://" + path + (isDirectory && path != "/" ? "/" : ""));
    }

    std::string path; // absolute, no repeated or trailing "/" (except the root itself)
    bool isDirectory;
};

namespace {

const __CFURL* AsURL(CFURLRef ref)
{
    return toolbox::CFObjectCast<__CFURL>(ref);
}

std::string CurrentFolder()
{
    std::string folder(4096, '\0');
    while (!getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE || folder.size() > (1u << 20))
            return "/";
        folder.resize(folder.size() * 2);
    }
    folder.resize(strlen(folder.c_str()));
    return folder;
}

std::string NormalisedPath(std::string_view path)
{
    std::string absolute = path.starts_with('/') ? std::string() : CurrentFolder() + "/";
    absolute += path;
    std::string result;
    for (char c : absolute) {
        if (c != '/' || !result.ends_with('/'))
            result.push_back(c);
    }
    if (result.size() > 1 && result.ends_with('/'))
        result.pop_back();
    return result;
}

// The offset of the last component of a normalised path.
size_t LastComponentStart(const std::string& path)
{
    return path == "/" ? 0 : path.rfind('/') + 1;
}

// The offset of the extension's "." in the last component; npos when there is no extension.
size_t ExtensionDot(const std::string& path)
{
    size_t start = LastComponentStart(path);
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start || dot + 1 == path.size())
        return std::string::npos;
    return dot;
}

CFStringRef StringFromPath(std::string_view path)
{
    return toolbox::CFStringCreateWithUtf8(path);
}

} // namespace

namespace toolbox {

CFURLRef CFURLCreateWithPath(std::string_view path, bool isDirectory)
{
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return nullptr;
    return new __CFURL(NormalisedPath(path), isDirectory);
}

std::string CFURLGetPath(CFURLRef url)
{
    const __CFURL* u = AsURL(url);
    return u ? u->path : std::string();
}

} // namespace toolbox

CFTypeID CFURLGetTypeID()
{
    return toolbox::kCFURLTypeID;
}

CFURLRef CFURLCreateWithFileSystemPath(
    CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle, Boolean isDirectory)
{
    if (pathStyle != kCFURLPOSIXPathStyle || CFGetTypeID(filePath) != CFStringGetTypeID())
        return nullptr;
    std::u16string text = toolbox::CFStringGetUtf16(filePath);
    // Unpaired surrogates cannot name a file.
    std::string path = toolbox::Utf16ToUtf8(text);
    if (toolbox::Utf8ToUtf16(path) != text)
        return nullptr;
    return toolbox::CFURLCreateWithPath(path, isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(
    CFAllocatorRef, const UInt8* buffer, CFIndex bufLen, Boolean isDirectory)
{
    if (!buffer || bufLen <= 0)
        return nullptr;
    return toolbox::CFURLCreateWithPath(
        std::string_view(reinterpret_cast<const char*>(buffer), size_t(bufLen)), isDirectory);
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* fsRef)
{
    if (!fsRef)
        return nullptr;
    std::string path(PATH_MAX + 1, '\0');
    if (FSRefMakePath(fsRef, reinterpret_cast<UInt8*>(path.data()), UInt32(path.size())) != noErr)
        return nullptr;
    path.resize(strlen(path.c_str()));
    struct stat info;
    bool isDirectory = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return toolbox::CFURLCreateWithPath(path, isDirectory);
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef)
{
    const __CFURL* u = AsURL(url);
    return u && fsRef && FSPathMakeRef(reinterpret_cast<const UInt8*>(u->path.c_str()), fsRef, nullptr) == noErr;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL)
{
    return AsURL(relativeURL) ? static_cast<CFURLRef>(CFRetain(relativeURL)) : nullptr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle)
{
    const __CFURL* url = AsURL(anURL);
    return url && pathStyle == kCFURLPOSIXPathStyle ? StringFromPath(url->path) : nullptr;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
    const __CFURL* u = AsURL(url);
    if (!u || !buffer || maxBufLen <= 0 || u->path.size() >= size_t(maxBufLen))
        return false;
    memcpy(buffer, u->path.c_str(), u->path.size() + 1);
    return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL)
{
    const __CFURL* url = AsURL(anURL);
    return url && url->isDirectory;
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url)
{
    const __CFURL* u = AsURL(url);
    return u ? StringFromPath(u->path.substr(LastComponentStart(u->path))) : nullptr;
}

CFStringRef CFURLCopyPathExtension(CFURLRef url)
{
    const __CFURL* u = AsURL(url);
    size_t dot = u ? ExtensionDot(u->path) : std::string::npos;
    return dot != std::string::npos ? StringFromPath(u->path.substr(dot + 1)) : nullptr;
}

CFURLRef CFURLCreateCopyAppendingPathComponent(
    CFAllocatorRef, CFURLRef url, CFStringRef pathComponent, Boolean isDirectory)
{
    const __CFURL* u = AsURL(url);
    if (!u || CFGetTypeID(pathComponent) != CFStringGetTypeID())
        return nullptr;
    return toolbox::CFURLCreateWithPath(u->path + "/" + toolbox::CFStringGetUtf8(pathComponent), isDirectory);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url)
{
    const __CFURL* u = AsURL(url);
    if (!u)
        return nullptr;
    size_t start = LastComponentStart(u->path);
    return toolbox::CFURLCreateWithPath(start <= 1 ? "/" : u->path.substr(0, start - 1), true);
}

CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url, CFStringRef extension)
{
    const __CFURL* u = AsURL(url);
    if (!u || u->path == "/" || CFGetTypeID(extension) != CFStringGetTypeID())
        return nullptr;
    return toolbox::CFURLCreateWithPath(u->path + "." + toolbox::CFStringGetUtf8(extension), u->isDirectory);
}

CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url)
{
    const __CFURL* u = AsURL(url);
    if (!u)
        return nullptr;
    size_t dot = ExtensionDot(u->path);
    return toolbox::CFURLCreateWithPath(u->path.substr(0, dot), u->isDirectory);
}
