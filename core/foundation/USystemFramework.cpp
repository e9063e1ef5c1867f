#include "foundation/USystemFramework.h"

#include "foundation/LCFURL.h"
#include "toolbox/storage/Folders.h"

CFBundleRef USystemFramework::sSystemBundle = nullptr;
Boolean USystemFramework::sExecutableIsLoaded = false;

CFBundleRef USystemFramework::GetBundle()
{
    if (!sSystemBundle) {
        LCFURL frameworks(kOnAppropriateDisk, kFrameworksFolderType, kCreateFolder);
        LCFURL system(frameworks.GetURLRef(), CFSTR("System.framework"), false);
        sSystemBundle = CFBundleCreate(kCFAllocatorDefault, system.GetURLRef());
        if (!sSystemBundle)
            throw cf_bad_create();
    }
    return sSystemBundle;
}

Boolean USystemFramework::LoadExecutable()
{
    if (!sExecutableIsLoaded)
        sExecutableIsLoaded = CFBundleLoadExecutable(GetBundle());
    return sExecutableIsLoaded;
}

void* USystemFramework::GetFunctionPointer(CFStringRef name)
{
    if (!LoadExecutable())
        return nullptr;
    return CFBundleGetFunctionPointerForName(GetBundle(), name);
}

void USystemFramework::UnloadExecutable()
{
    if (sExecutableIsLoaded)
        CFBundleUnloadExecutable(GetBundle());
}

void USystemFramework::ReleaseBundle()
{
    if (sSystemBundle)
        CFRelease(sSystemBundle);
    sSystemBundle = nullptr;
    sExecutableIsLoaded = false;
}
