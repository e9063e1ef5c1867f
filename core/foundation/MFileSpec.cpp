#include "foundation/MFileSpec.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/UDebugging.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <algorithm>
#include <cstring>

SInt32 MFileSpec::sInteractionLock = 0;
SInt32 MFileSpec::sResolveAliasLock = 0;

namespace {

constexpr long kMaxPathSize = 4096;
constexpr long kFSSpecNameLimit = 31;

AliasHandle DuplicateAlias(AliasHandle alias)
{
    if (!alias)
        return nullptr;
    Handle copy = reinterpret_cast<Handle>(alias);
    ThrowIfOSErr_(HandToHand(&copy));
    return reinterpret_cast<AliasHandle>(copy);
}

bool SameAliasRecords(AliasHandle a, AliasHandle b)
{
    Size size = GetAliasSize(a);
    if (size != GetAliasSize(b) || size > GetHandleSize(reinterpret_cast<Handle>(a))
        || size > GetHandleSize(reinterpret_cast<Handle>(b)))
        return false;
    HLock(reinterpret_cast<Handle>(a));
    HLock(reinterpret_cast<Handle>(b));
    bool same = std::memcmp(*a, *b, size_t(size)) == 0;
    HUnlock(reinterpret_cast<Handle>(a));
    HUnlock(reinterpret_cast<Handle>(b));
    return same;
}

SInt32 VolumeKind(const FSVolumeInfo& info)
{
    constexpr UInt64 kFourGigabytes = UInt64(1) << 32;
    if (info.filesystemID == 0x4A48)
        return 2;
    if (info.filesystemID == 0x6173)
        return 8;
    if (info.signature == 0x4147 || info.signature == 0x4242 || info.signature == 0x4A48)
        return 2;
    if (info.signature != 0x4244 && info.signature != 0xD2D7 && info.signature != 0x482B)
        return 0;
    if (info.totalBytes >= kFourGigabytes)
        return 1;
    if (info.totalBytes < 2000000)
        return 6;
    if (info.totalBytes < 11000000)
        return 7;
    if (info.totalBytes > 799999999)
        return 1;
    return 2;
}

// Whether an item is a folder, not a link to one.
bool IsFolderItself(const FSRef& item)
{
    FSCatalogInfo info;
    return FSGetCatalogInfo(&item, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr
        && (info.nodeFlags & kFSNodeIsDirectoryMask);
}

// The items in a folder, links unresolved.
std::vector<FSRef> ContentsOf(const FSRef& folder)
{
    FSCatalogInfo info;
    ThrowIfOSErr_(FSGetCatalogInfo(&folder, kFSCatInfoValence, &info, nullptr, nullptr, nullptr));
    if (info.valence == 0)
        return {};
    FSIterator iterator = nullptr;
    ThrowIfOSErr_(FSOpenIterator(&folder, kFSIterateFlat, &iterator));
    std::vector<FSRef> refs(info.valence);
    ItemCount count = 0;
    OSErr err = FSGetCatalogInfoBulk(
        iterator, refs.size(), &count, nullptr, kFSCatInfoNone, nullptr, refs.data(), nullptr, nullptr);
    OSErr closeErr = FSCloseIterator(iterator);
    if (err != errFSNoMoreItems)
        ThrowIfOSErr_(err);
    ThrowIfOSErr_(closeErr);
    refs.resize(count);
    return refs;
}

} // namespace

// Construction ---------------------------------------------------------------------------------------------------

MFileSpec::MFileSpec()
    : mRef {}
    , mAliasFile(-1)
    , mVolumeKind(0)
    , mDirectory(-1)
    , mForm(kEmptyForm)
    , mAlias(nullptr)
{
}

MFileSpec::MFileSpec(const FSRef& ref)
    : MFileSpec()
{
    mRef = ref;
    mForm = kReferenceForm;
}

MFileSpec::MFileSpec(const FSSpec& spec)
    : MFileSpec()
{
    if (FSpMakeFSRef(&spec, &mRef) == noErr) {
        mForm = kReferenceForm;
        return;
    }
    FSSpec folder = spec;
    folder.name[0] = 0;
    ThrowIfOSErr_(FSpMakeFSRef(&folder, &mRef));
    mName = CBetterString(spec.name);
    mForm = kParentAndNameForm;
}

MFileSpec::MFileSpec(AliasHandle alias)
    : MFileSpec()
{
    if (!alias)
        quorvex_assertion_failed("inAlias", __FILE__, __LINE__);
    mAlias = DuplicateAlias(alias);
    mForm = kAliasForm;
}

MFileSpec::MFileSpec(const MFileSpec& folder, const CBetterString& name)
    : MFileSpec()
{
    MFileSpec resolvedFolder(folder);
    mRef = resolvedFolder.GetResolved(true);
    mName = name;
    mForm = kParentAndNameForm;
}

MFileSpec::MFileSpec(const MFileSpec& other)
    : mRef(other.mRef)
    , mAliasFile(other.mAliasFile)
    , mVolumeKind(other.mVolumeKind)
    , mDirectory(other.mDirectory)
    , mForm(other.mForm)
    , mName(other.mName)
    , mAlias(DuplicateAlias(other.mAlias))
{
}

MFileSpec& MFileSpec::operator=(const MFileSpec& other)
{
    if (this == &other)
        return *this;
    AliasHandle alias = DuplicateAlias(other.mAlias);
    if (mAlias)
        DisposeHandle(reinterpret_cast<Handle>(mAlias));
    mAlias = alias;
    mRef = other.mRef;
    mAliasFile = other.mAliasFile;
    mVolumeKind = other.mVolumeKind;
    mDirectory = other.mDirectory;
    mForm = other.mForm;
    mName = other.mName;
    return *this;
}

MFileSpec::~MFileSpec()
{
    if (mAlias)
        DisposeHandle(reinterpret_cast<Handle>(mAlias));
}

// Resolution -----------------------------------------------------------------------------------------------------

unsigned long MFileSpec::MountFlags(bool allowInteraction)
{
    return (allowInteraction && sInteractionLock < 1) ? 0UL : (unsigned long)kResolveAliasFileNoUI;
}

const FSRef& MFileSpec::GetUnresolved(bool allowInteraction, bool)
{
    if (mForm == kAliasForm && mAlias && sResolveAliasLock == 0) {
        FSRef target;
        Boolean changed = false;
        if (FSResolveAliasWithMountFlags(nullptr, mAlias, &target, &changed, MountFlags(allowInteraction)) == noErr) {
            mRef = target;
            mForm = kReferenceForm;
            mName = "";
        }
    }
    return mRef;
}

const FSRef& MFileSpec::GetResolved(bool allowInteraction, bool)
{
    if (sInteractionLock > 0)
        allowInteraction = false;
    if (DoesExist(allowInteraction) && IsAlias()) {
        Boolean targetIsFolder = false;
        Boolean wasAliased = false;
        if (FSResolveAliasFileWithMountFlags(&mRef, true, &targetIsFolder, &wasAliased, MountFlags(allowInteraction))
                == noErr
            && wasAliased) {
            // What was learnt about the alias file does not hold for its target.
            mAliasFile = 0;
            mDirectory = targetIsFolder ? 1 : 0;
            mName = "";
        }
    }
    return mRef;
}

FSSpec MFileSpec::GetUnresolvedFSSpec(bool allowInteraction)
{
    return FSSpecOf(false, allowInteraction);
}

FSSpec MFileSpec::GetResolvedFSSpec(bool allowInteraction)
{
    return FSSpecOf(true, allowInteraction);
}

FSSpec MFileSpec::FSSpecOf(bool resolved, bool allowInteraction)
{
    FSSpec spec {};
    if (DoesExist(allowInteraction)) {
        const FSRef& ref = resolved ? GetResolved(allowInteraction) : GetUnresolved(allowInteraction);
        ThrowIfOSErr_(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr));
        return spec;
    }
    FSRef folder = GetParent().GetResolved(true);
    long nodeID = 0;
    Boolean isDirectory = false;
    ThrowIfOSErr_(FSGetNodeID(&folder, &nodeID, &isDirectory));
    if (!isDirectory)
        quorvex_assertion_failed("isDirectory", __FILE__, __LINE__);
    ThrowIfOSErr_(FSGetVRefNum(&folder, &spec.vRefNum));
    spec.parID = SInt32(nodeID);
    Str255 name;
    GetFileName().GetPStr(name);
    spec.name[0] = UInt8(std::min<long>(name[0], kFSSpecNameLimit));
    std::memcpy(spec.name + 1, name + 1, spec.name[0]);
    return spec;
}

// Queries --------------------------------------------------------------------------------------------------------

std::u16string MFileSpec::UnicodeName(const CBetterString& name)
{
    return toolbox::MacRomanToUtf16(name.View());
}

bool MFileSpec::DoesExist(bool allowInteraction, bool)
{
    if (mForm == kAliasForm)
        GetUnresolved(allowInteraction);
    if (mForm == kReferenceForm)
        return FSGetCatalogInfo(&mRef, kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr) == noErr;
    if (mForm != kParentAndNameForm)
        return false;
    std::u16string name = UnicodeName(mName);
    FSRef item;
    if (FSMakeFSRefUnicode(
            &mRef, name.size(), reinterpret_cast<const UniChar*>(name.data()), kTextEncodingUnknown, &item)
        != noErr)
        return false;
    mRef = item;
    mForm = kReferenceForm;
    return true;
}

bool MFileSpec::IsAlias()
{
    if (mAliasFile != -1)
        return mAliasFile == 1;
    if (!DoesExist())
        return false;
    FSSpec spec = GetUnresolvedFSSpec(true);
    FInfo info;
    OSErr err = FSpGetFInfo(&spec, &info);
    if (err == fnfErr) {
        mAliasFile = 0;
        mDirectory = 1;
        return false;
    }
    ThrowIfOSErr_(err);
    mDirectory = 0;
    mAliasFile = (info.fdFlags & kIsAlias) ? 1 : 0;
    return mAliasFile == 1;
}

bool MFileSpec::IsDirectory()
{
    if (mDirectory == -1)
        UpdateDirectory();
    return mDirectory == 1;
}

OSErr MFileSpec::UpdateDirectory()
{
    try {
        GetResolved(true);
    } catch (const LException& exception) {
        return OSErr(exception.GetErrorCode());
    }
    if (mForm != kReferenceForm)
        return fnfErr; // the stored reference is not the item's
    FSCatalogInfo info;
    OSErr err = FSGetCatalogInfo(&mRef, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr);
    if (err == noErr)
        mDirectory = (info.nodeFlags & kFSNodeIsDirectoryMask) ? 1 : 0;
    return err;
}

const FSRef& MFileSpec::ExistingItem()
{
    GetResolved(true);
    if (mForm != kReferenceForm)
        Throw_(fnfErr);
    return mRef;
}

bool MFileSpec::IsVolume()
{
    if (!IsDirectory())
        return false;
    FSCatalogInfo info;
    ThrowIfOSErr_(FSGetCatalogInfo(&ExistingItem(), kFSCatInfoParentDirID, &info, nullptr, nullptr, nullptr));
    return info.parentDirID == fsRtParID;
}

CBetterString MFileSpec::AliasText(AliasHandle alias, AliasInfoType which)
{
    Str63 text;
    if (!alias || GetAliasInfo(alias, which, text) != noErr)
        return CBetterString("Unknown");
    return CBetterString(text);
}

CBetterString MFileSpec::GetFileName()
{
    if (mName.length() > 0)
        return mName;
    if (mForm == kAliasForm) {
        GetResolved(false);
        if (mForm == kAliasForm && mAlias) {
            Str63 text;
            if (GetAliasInfo(mAlias, asiAliasName, text) == noErr)
                mName = CBetterString(text);
        }
    }
    if (mForm == kReferenceForm) {
        GetResolved(false);
        HFSUniStr255 name;
        ThrowIfOSErr_(FSGetCatalogInfo(&mRef, kFSCatInfoNone, nullptr, &name, nullptr, nullptr));
        mName = CBetterString(name);
    }
    return mName;
}

CBetterString MFileSpec::GetExtension()
{
    CBetterString name = GetFileName();
    size_t period = name.View().rfind('.');
    if (period == std::string_view::npos)
        return CBetterString();
    return CBetterString(std::string(name.View().substr(period + 1)).c_str());
}

CBetterString MFileSpec::GetFileNameNoExt()
{
    CBetterString name = GetFileName();
    size_t period = name.View().rfind('.');
    if (period == std::string_view::npos)
        return name;
    return CBetterString(std::string(name.View().substr(0, period)).c_str());
}

MFileSpec MFileSpec::GetParent()
{
    GetResolved(true);
    if (mForm == kParentAndNameForm)
        return MFileSpec(mRef);
    if (mForm != kReferenceForm)
        Failure(fnfErr, 0);
    FSRef parent;
    ThrowIfOSErr_(FSGetCatalogInfo(&mRef, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent));
    return MFileSpec(parent);
}

std::string MFileSpec::GetPathName()
{
    UInt8 path[kMaxPathSize];
    ThrowIfOSErr_(FSRefMakePath(&ExistingItem(), path, sizeof path));
    return reinterpret_cast<const char*>(path);
}

std::string MFileSpec::GetIntendedPathName()
{
    if (DoesExist())
        return GetPathName();
    const std::string name = toolbox::MacRomanToUtf8(GetFileName().View());
    // A name is one item of its folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        Failure(bdNamErr, 0);
    return GetParent().GetPathName() + "/" + name;
}

SInt64 MFileSpec::GetLastModified()
{
    FSCatalogInfo info;
    ThrowIfOSErr_(FSGetCatalogInfo(&ExistingItem(), kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr));
    return SInt64(info.contentModDate.lowSeconds) * 1000000;
}

void MFileSpec::GetCreatorType(unsigned long& creator, unsigned long& type)
{
    if (IsDirectory())
        quorvex_assertion_failed("IsDirectory() == false", __FILE__, __LINE__);
    FSCatalogInfo info;
    ThrowIfOSErr_(FSGetCatalogInfo(&ExistingItem(), kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr));
    const FileInfo* finder = reinterpret_cast<const FileInfo*>(info.finderInfo);
    creator = finder->fileCreator;
    type = finder->fileType;
}

unsigned long MFileSpec::GetCreator()
{
    unsigned long creator = 0;
    unsigned long type = 0;
    GetCreatorType(creator, type);
    return creator;
}

unsigned long MFileSpec::GetType()
{
    unsigned long creator = 0;
    unsigned long type = 0;
    GetCreatorType(creator, type);
    return type;
}

CBetterString MFileSpec::GetVolumeName() const
{
    return AliasText(mAlias, asiVolumeName);
}

CBetterString MFileSpec::GetParentName() const
{
    return AliasText(mAlias, asiParentName);
}

long MFileSpec::GetMaxFileNameSize()
{
    return 255;
}

bool operator==(const MFileSpec& a, const MFileSpec& b)
{
    if (a.mAlias && b.mAlias)
        return SameAliasRecords(a.mAlias, b.mAlias);
    MFileSpec first(a);
    MFileSpec second(b);
    const FSRef& firstRef = first.GetResolved(true);
    const FSRef& secondRef = second.GetResolved(true);
    // Items not yet created are the same only when their names are too, not merely their folders.
    if (first.mForm != second.mForm)
        return false;
    if (first.mForm == MFileSpec::kParentAndNameForm && first.mName != second.mName)
        return false;
    return FSCompareFSRefs(&firstRef, &secondRef) == noErr;
}

bool operator<(const MFileSpec& a, const MFileSpec& b)
{
    if (a.mForm != b.mForm)
        return a.mForm < b.mForm;
    int order = std::memcmp(&a.mRef, &b.mRef, sizeof(FSRef));
    if (order != 0)
        return order < 0;
    return a.mName.View() < b.mName.View();
}

// Changes --------------------------------------------------------------------------------------------------------

void MFileSpec::SetFileName(const CBetterString& name)
{
    MFileSpec parent = GetParent();
    *this = MFileSpec(parent, name);
}

void MFileSpec::SetExtension(const CBetterString& extension)
{
    if (extension.length() == 0)
        return;
    std::string base(GetFileNameNoExt().View());
    long limit = std::max(0L, GetMaxFileNameSize() - extension.length() - 1);
    if (long(base.size()) > limit)
        base.resize(size_t(limit));
    base += '.';
    base += extension.View();
    SetFileName(CBetterString(base.c_str()));
}

void MFileSpec::ChangeCreatorType(unsigned long creator, unsigned long type)
{
    ThrowIfOSErr_(FSChangeCreatorType(&ExistingItem(), OSType(creator), OSType(type)));
}

void MFileSpec::FailIfFolder()
{
    if (DoesExist() && UpdateDirectory() == noErr && mDirectory == 1)
        Failure(dupFNErr, 0); // a folder of that name stays, contents and all
}

void MFileSpec::CreateFile()
{
    FailIfFolder();
    Delete(false);
    CreateNewFile();
}

void MFileSpec::CreateNewFile()
{
    FSRef parent = GetParent().GetResolved(true);
    std::u16string name = UnicodeName(GetFileName());
    FSRef made;
    OSErr err = FSCreateFileUnicode(
        &parent, name.size(), reinterpret_cast<const UniChar*>(name.data()), kFSCatInfoNone, nullptr, &made, nullptr);
    FailIfOSErr(err);
    PostCreateObject(made);
}

void MFileSpec::ReplaceFile(const void* bytes, size_t count, unsigned long creator, unsigned long type)
{
    FailIfFolder();
    FSRef parent = GetParent().GetResolved(true);
    std::u16string name = UnicodeName(GetFileName());
    FSRef made;
    OSErr err = toolbox::ReplaceFile(&parent, name.size(), reinterpret_cast<const UniChar*>(name.data()), bytes,
        ByteCount(count), OSType(type), OSType(creator), &made);
    if (err != noErr)
        Failure(err, 0);
    PostCreateObject(made);
}

void MFileSpec::CreateFolder()
{
    FSRef parent = GetParent().GetResolved(true);
    std::u16string name = UnicodeName(GetFileName());
    FSRef made;
    ThrowIfOSErr_(FSCreateDirectoryUnicode(&parent, name.size(), reinterpret_cast<const UniChar*>(name.data()),
        kFSCatInfoNone, nullptr, &made, nullptr, nullptr));
    PostCreateObject(made);
}

void MFileSpec::Delete(bool failIfMissing)
{
    if (!DoesExist()) {
        if (failIfMissing)
            Throw_(fnfErr);
        return;
    }
    // The item itself, never resolved: a link goes, what it points to stays.
    FSRef item = mRef;
    if (IsFolderItself(item)) {
        for (const FSRef& inner : ContentsOf(item))
            MFileSpec(inner).Delete(failIfMissing);
    }
    PreDeleteObject();
    ThrowIfOSErr_(FSDeleteObjectEvenIfOpen(&item));
}

void MFileSpec::Rename(const CBetterString& newName)
{
    MFileSpec target(ExistingItem());
    target.SetFileName(newName);
    if (target == *this)
        return;
    std::u16string name = UnicodeName(newName);
    FSRef renamed;
    ThrowIfOSErr_(FSRenameUnicode(
        &mRef, name.size(), reinterpret_cast<const UniChar*>(name.data()), kTextEncodingUnknown, &renamed));
    target.PostCreateObject(renamed);
    *this = target;
}

std::vector<MFileSpec> MFileSpec::GetFolderContents()
{
    std::vector<MFileSpec> contents;
    if (!IsDirectory())
        return contents;
    for (const FSRef& ref : ContentsOf(ExistingItem()))
        contents.emplace_back(ref);
    return contents;
}

void MFileSpec::MakeAliasInformation()
{
    try {
        if (!mAlias) {
            FSRef item = GetResolved(true);
            if (FSNewAlias(nullptr, &item, &mAlias) != noErr)
                mAlias = nullptr;
        }
        IsAlias();
        IsDirectory();
    } catch (const LException&) {
        // the caches stay undetermined
    }
    UpdateVolumeType();
}

void MFileSpec::RemoveAliasInformation()
{
    if (!mAlias)
        return;
    GetUnresolved(true);
    DisposeHandle(reinterpret_cast<Handle>(mAlias));
    mAlias = nullptr;
}

void MFileSpec::UpdateVolumeType()
{
    if (mVolumeKind != 0)
        return;
    FSCatalogInfo catalog;
    FSVolumeInfo volume;
    try {
        if (FSGetCatalogInfo(&ExistingItem(), kFSCatInfoVolume, &catalog, nullptr, nullptr, nullptr) != noErr)
            return;
    } catch (const LException&) {
        return;
    }
    if (FSGetVolumeInfo(catalog.volume, 0, nullptr, kFSVolInfoSizes | kFSVolInfoFSInfo, &volume, nullptr, nullptr)
        == noErr)
        mVolumeKind = VolumeKind(volume);
}

void MFileSpec::ForgetItem()
{
    mAliasFile = -1;
    mDirectory = -1;
    mVolumeKind = 0;
}

void MFileSpec::PostCreateObject(const FSRef& ref)
{
    mRef = ref;
    mForm = kReferenceForm;
    ForgetItem();
}

void MFileSpec::PreDeleteObject()
{
    if (!DoesExist())
        return;
    // The item itself, as Delete removes it: a link is not resolved.
    HFSUniStr255 name;
    FSRef parent;
    ThrowIfOSErr_(FSGetCatalogInfo(&mRef, kFSCatInfoNone, nullptr, &name, nullptr, &parent));
    mName = CBetterString(name);
    mRef = parent;
    mForm = kParentAndNameForm;
    ForgetItem();
}
