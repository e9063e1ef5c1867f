#pragma once

// A held Core Foundation URL: of a file reference, of a standard folder, or of a path component appended to
// another URL. A URL that cannot be made throws cf_bad_create.

#include "foundation/LCFObject.h"
#include "toolbox/storage/Files.h"

class LCFURL : public LCFObject {
public:
    explicit LCFURL(CFURLRef url);
    explicit LCFURL(const FSRef& ref, CFAllocatorRef allocator = kCFAllocatorDefault);
    LCFURL(short domain, OSType folderType, Boolean createFolder, CFAllocatorRef allocator = kCFAllocatorDefault);
    LCFURL(CFURLRef base, CFStringRef component, Boolean isFolder, CFAllocatorRef allocator = kCFAllocatorDefault);

    CFURLRef GetURLRef() const { return static_cast<CFURLRef>(GetTypeRef()); }
};
