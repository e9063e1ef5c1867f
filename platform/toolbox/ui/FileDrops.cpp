/*
 * Turns files dropped by another program into a drag and delivers it to the window under the drop.
 * The receiver registers itself during static initialization, so no start-up code has to call it.
 * Each path that names a file becomes one drag item, and the drag exists only for the length of
 * the call.
 */
#include "toolbox/ui/FileDrops.h"

#include "toolbox/events/X11Display.h"
#include "toolbox/storage/Files.h"
#include "toolbox/ui/Drag.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// The flavour's bytes: file type, creator, Finder flags, then the FSSpec, packed as the Finder gives them.
constexpr size_t kSpecOffset = 10;
constexpr size_t kFlavorSize = kSpecOffset + sizeof(FSSpec);

// False when the path leads to no file (a folder, nothing) or the file system cannot name it.
bool FileFlavorOf(const std::string& path, UInt8 (&flavor)[kFlavorSize])
{
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    FSRef ref;
    Boolean isFolder = false;
    if (error || FSPathMakeRef(reinterpret_cast<const UInt8*>(absolute.c_str()), &ref, &isFolder) != noErr
        || isFolder)
        return false;
    FSSpec spec;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr)
        return false;
    FInfo info {};
    if (FSpGetFInfo(&spec, &info) != noErr)
        return false;
    // Copied field by field so that the layout of FInfo cannot shift anything: type at 0, creator
    // at 4, flags at 8, the spec from 10 on.
    std::memcpy(flavor, &info.fdType, 4);
    std::memcpy(flavor + 4, &info.fdCreator, 4);
    std::memcpy(flavor + 8, &info.fdFlags, 2);
    std::memcpy(flavor + kSpecOffset, &spec, sizeof spec);
    return true;
}

struct DragDisposer {
    void operator()(DragRef drag) const { DisposeDrag(drag); }
};

const bool kFileDropsRegistered
    = (toolbox::X11Display::SetFileDropReceiver(toolbox::DropFilesFromOtherProgram), true);

} // namespace

namespace toolbox {

bool DropFilesFromOtherProgram(const std::vector<std::string>& paths, Point where)
{
    DragRef made = nullptr;
    if (NewDragFromOtherProgram(&made) != noErr)
        return false;
    std::unique_ptr<OpaqueDragRef, DragDisposer> drag(made);
    DragItemRef item = 0;
    for (const std::string& path : paths) {
        UInt8 flavor[kFlavorSize] = {};
        // The item number rises only after a path has yielded a flavour, so skipped paths leave no
        // gap: of three paths with a folder in the middle, the files become items 1 and 2. A
        // flavour that cannot be added abandons the whole drop, and the disposer frees the drag.
        if (FileFlavorOf(path, flavor)
            && AddDragItemFlavor(made, ++item, kFileSystemFlavor, flavor, Size(sizeof flavor), 0) != noErr)
            return false;
    }
    return item > 0 && DropFromOtherProgram(made, where) == noErr;
}

} // namespace toolbox
