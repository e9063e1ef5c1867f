#pragma once

// Core Foundation bundles: folders that hold an executable (a shared object, loaded with dlopen), an
// Info.plist and resources. Two shapes are recognised:
//   <name>.<ext>/Contents/{Info.plist, MacOS/<executable>, Resources/}   applications and plug-ins
//   <name>.framework/{Info.plist, <executable>, Resources/}              frameworks (no Contents folder)
// The executable's name is the Info.plist's CFBundleExecutable, or else the folder's name without its
// extension. A bundle object stays alive for the life of the process, one per folder: creating a bundle for
// the same folder again gives the same object, and releasing it never unloads its code.

#include "toolbox/CoreFoundation/CFDictionary.h"
#include "toolbox/CoreFoundation/CFURL.h"

#include <string>

typedef struct __CFBundle* CFBundleRef;
typedef SInt16 CFBundleRefNum;

extern const CFStringRef kCFBundleInfoDictionaryVersionKey;
extern const CFStringRef kCFBundleExecutableKey;
extern const CFStringRef kCFBundleIdentifierKey;
extern const CFStringRef kCFBundleVersionKey;
extern const CFStringRef kCFBundleNameKey;

CFTypeID CFBundleGetTypeID();
// Null when the URL does not name an existing folder.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// The application bundle that holds the running executable (<app>/Contents/MacOS/<program>); a program that
// is not inside one gets a bundle for its own folder.
CFBundleRef CFBundleGetMainBundle();
// Looks among the bundles already made, the main bundle, and the bundles in the main bundle's Frameworks and
// Plugins folders. Null when none has that identifier.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
// Never null for a bundle: a bundle without a readable Info.plist has an empty dictionary.
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
namespace toolbox {
// Why the bundle's Info.plist was not used (it could not be read, or is no dictionary); empty when it was read
// or there is none.
std::string CFBundleGetInfoProblem(CFBundleRef bundle);
} // namespace toolbox
// CFBundleVersion in the classic packed form ("2.1.3b4" gives 0x02136004); 0 when it has not that form.
UInt32 CFBundleGetVersionNumber(CFBundleRef bundle);

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// Null when the executable file does not exist.
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// Resources/[subDirName/]resourceName[.resourceType], also looked for in the Base, English and en
// localisation folders; null when there is no such file.
CFURLRef CFBundleCopyResourceURL(
    CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType, CFStringRef subDirName);

// False (the reason written to the standard error) when the executable is missing or cannot be loaded.
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
void CFBundleUnloadExecutable(CFBundleRef bundle);
// Loads the executable when needed; null when it cannot be loaded or does not export the name.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);

// Opens the bundle's resource file, Resources/<executable name>.rsrc, read-only into the resource chain
// (it becomes the current resource file); -1 when there is none or it cannot be opened.
CFBundleRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle);
void CFBundleCloseBundleResourceMap(CFBundleRef bundle, CFBundleRefNum refNum);
