#include "foundation/LCFURL.h"

#include "toolbox/storage/Folders.h"

LCFURL::LCFURL(CFURLRef url)
    : LCFObject(url)
{
}

LCFURL::LCFURL(const FSRef& ref, CFAllocatorRef allocator)
{
    HoldCreated(CFURLCreateFromFSRef(allocator, &ref));
}

LCFURL::LCFURL(short domain, OSType folderType, Boolean createFolder, CFAllocatorRef allocator)
{
    FSRef folder;
    if (FSFindFolder(domain, folderType, createFolder, &folder) != noErr)
        throw cf_bad_create();
    HoldCreated(CFURLCreateFromFSRef(allocator, &folder));
}

LCFURL::LCFURL(CFURLRef base, CFStringRef component, Boolean isFolder, CFAllocatorRef allocator)
{
    HoldCreated(CFURLCreateCopyAppendingPathComponent(allocator, base, component, isFolder));
}
