#pragma once

// Calls into a camera library that is not linked with the plug-in: the library is opened by its vendor's name
// at run time and each entry is looked up by its own name the first time it is called. A stub keeps one
// resolved entry in a function-local static, so the lookup happens once even when two threads call at once; a
// lookup that fails leaves the static unresolved and the next call tries again. Connections and entries live
// until the process ends.

#include <utility>

// Where camera libraries are looked for. The maker's library (libpvcam.so for "PVCAM", and so on) is found first in
// the folders this setting names (absolute, separated by colons), then on the system's library path; the build's
// simulated library, under a name of its own in the bundle's Frameworks folder, only where neither has the maker's.
constexpr const char* kCameraLibraryPathSetting = "QUORVEX_CAMERA_LIBRARY_PATH";
// Set (and not "0"), the simulated libraries are used and the makers' are not looked for.
constexpr const char* kSimulatedCamerasSetting = "QUORVEX_SIMULATED_CAMERAS";

// Opens the library (once per process; a failure is retried on the next call) and answers the entry's address,
// writing the loader's progress to the standard output. A library that cannot be opened fails with
// cfragNoLibraryErr, a missing entry with cfragNoSymbolErr, the loader's own message logged.
void* FindCameraLibraryEntry(const char* library, const char* entry);

// One resolved entry of type Function (a function type such as std::int32_t(meInfo*)).
template <typename Function>
class MCallCFM {
public:
    MCallCFM(const char* library, const char* entry)
        : function(reinterpret_cast<Function*>(FindCameraLibraryEntry(library, entry)))
    {
    }

    template <typename... Args>
    auto operator()(Args&&... args) const
    {
        return function(std::forward<Args>(args)...);
    }

private:
    Function* function;
};
