#include "app/CStartUpDocuments.h"

#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CWatchDesc.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Adds the file's alias to the list; false when the path leads to no file.
bool AddFile(const std::string& path, AEDescList* files)
{
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    FSRef ref;
    Boolean isFolder = false;
    if (error || FSPathMakeRef(reinterpret_cast<const UInt8*>(absolute.c_str()), &ref, &isFolder) != noErr || isFolder)
        return false;
    AliasHandle alias = nullptr;
    if (FSNewAlias(nullptr, &ref, &alias) != noErr || !alias)
        return false;
    Handle data = reinterpret_cast<Handle>(alias);
    OSErr err = AEPutPtr(files, 0, typeAlias, *data, GetHandleSize(data));
    DisposeHandle(data);
    return err == noErr;
}

} // namespace

std::vector<std::string> CStartUpDocuments::Post(const std::vector<std::string>& paths)
{
    std::vector<std::string> missing;
    if (paths.empty())
        return missing;
    AEDescList files = { typeNull, nullptr };
    CWatchDesc watchFiles(files);
    OSErr err = AECreateList(nullptr, 0, false, &files);
    for (const std::string& path : paths) {
        if (err != noErr || !AddFile(path, &files)) {
            std::fprintf(stderr, "Quorvex: \"%s\" is not a file that can be opened\n", path.c_str());
            missing.push_back(path);
        }
    }
    if (missing.size() == paths.size())
        return missing;
    AppleEvent event = { typeNull, nullptr };
    CWatchDesc watchEvent(event);
    err = AECreateAppleEvent(
        kCoreEventClass, kAEOpenDocuments, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event);
    if (err == noErr)
        err = AEPutParamDesc(&event, keyDirectObject, &files);
    if (err == noErr)
        err = toolbox::PostAppleEventToSelf(&event);
    if (err != noErr)
        std::fprintf(stderr, "Quorvex: the files named cannot be opened (error %d)\n", int(err));
    return missing;
}
