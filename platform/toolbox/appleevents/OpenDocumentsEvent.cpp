/*
 * Asks this process to open files by putting one alias per usable path into a list and posting
 * that list as the direct object of an open-documents event. AddFile judges the paths one by one,
 * so a bad path can be reported to the caller without stopping the others.
 */
#include "toolbox/appleevents/OpenDocumentsEvent.h"

#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"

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
    // Index 0 appends to the list.
    OSErr err = AEPutPtr(files, 0, typeAlias, *data, GetHandleSize(data));
    DisposeHandle(data);
    return err == noErr;
}

} // namespace

namespace toolbox {

OSErr PostOpenDocumentsToSelf(const std::vector<std::string>& paths, std::vector<std::string>* leftOut)
{
    AEDescList files = { typeNull, nullptr };
    OSErr err = AECreateList(nullptr, 0, false, &files);
    if (err != noErr)
        return err;
    bool any = false;
    for (const std::string& path : paths) {
        if (AddFile(path, &files))
            any = true;
        else if (leftOut)
            leftOut->push_back(path);
    }
    // With no usable path nothing is posted and the result is still noErr, so leftOut is what
    // tells the caller.
    if (any) {
        AppleEvent event = { typeNull, nullptr };
        err = AECreateAppleEvent(
            kCoreEventClass, kAEOpenDocuments, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event);
        if (err == noErr)
            err = AEPutParamDesc(&event, keyDirectObject, &files);
        if (err == noErr)
            err = PostAppleEventToSelf(&event);
        AEDisposeDesc(&event);
    }
    AEDisposeDesc(&files);
    return err;
}

} // namespace toolbox
