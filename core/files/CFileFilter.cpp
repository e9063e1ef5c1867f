/*
 * Gives a file format its default answers: it can neither load, save nor defer, has no options,
 * and counts as an export format because it cannot load. A concrete filter overrides what it
 * supports. The extension helpers work on a file's name, not on its contents.
 */
#include "files/CFileFilter.h"

#include "files/CFileFilterManager.h"
#include "foundation/Failure.h"
#include "foundation/LCFURL.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/CoreFoundation/CFURL.h"

CFileFilter::CFileFilter()
    : mManager(nullptr)
    , mFileType(CBetterString(), nullptr, 0)
{
    // The link back lets code that holds just a file type, such as the manager's selected type,
    // reach its filter.
    mFileType.SetFilter(this);
}

CFileFilter::~CFileFilter() = default;

void CFileFilter::RegisterFileFilter()
{
    FailIfNull(gFileFilterManager);
    gFileFilterManager->RegisterFilter(this);
}

bool CFileFilter::CanLoad()
{
    return false;
}

bool CFileFilter::CanSave()
{
    return false;
}

bool CFileFilter::CanDefer()
{
    return false;
}

bool CFileFilter::HasSaveOptions()
{
    return false;
}

bool CFileFilter::CanWriteDocument(CBetterDocument*)
{
    return false;
}

bool CFileFilter::CanWriteImageDocuments()
{
    return false;
}

const CBetterString& CFileFilter::GetName() const
{
    return mName;
}

CFileType* CFileFilter::GetFileType()
{
    return &mFileType;
}

bool CFileFilter::Anonymous() const
{
    return mName.length() == 0;
}

bool CFileFilter::DoSaveOptions(CImageDataFile*)
{
    return false;
}

bool CFileFilter::IsExportFormat()
{
    return !CanLoad();
}

CBetterString CFileFilter::GetFileExtensionFromRef(const FSRef& ref)
{
    LCFURL url(ref);
    // A Copy function hands over a reference, which is released below once its text has been
    // converted.
    CFStringRef extension = CFURLCopyPathExtension(url.GetURLRef());
    if (!extension)
        return CBetterString();
    Str255 text = {};
    Boolean converted = CFStringGetPascalString(extension, text, sizeof(text), kCFStringEncodingMacRoman);
    CFRelease(extension);
    return converted ? CBetterString(text) : CBetterString();
}

bool CFileFilter::DoesSupportExtension(const CBetterString& extension) const
{
    // The listed extensions are in lower case, so lowering a copy of the argument is enough: "TIF"
    // matches "tif".
    CBetterString lower(extension);
    lower.Lower();
    for (const CBetterString& listed : GetFileExtensions()) {
        if (listed == lower)
            return true;
    }
    return false;
}
