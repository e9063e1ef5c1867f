/*
 * Finds plug-in bundles on disk, turns their module descriptors into registered, started records,
 * and then passes calls on to those records. Registration runs from RegisterPlugIns through the
 * folder, file and resource steps; RegisterPlugInResource decides whether a module is refused,
 * fails to start or stays. The inherited director list holds the plug-ins, and look-ups and
 * broadcasts work on the copy that PlugIns makes of it. fNextID supplies plug-in IDs, and
 * fChainEnd, set at the end of a scan, tells LoadPluginAtEndOfChain whose resource file to select.
 */
#include "plugin-host/CPlugInManager.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/PascalStrings.h"
#include "foundation/ScopeGuard.h"
#include "foundation/SystemChecks.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInHost.h"
#include "plugin-host/CallbackDispatch.h"
#include "plugin-host/HostStrings.h"
#include "plugin-host/ModuleDescriptor.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/CoreFoundation/CFBundle.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/DateTimeUtils.h"
#include "toolbox/storage/Folders.h"

#include <ctime>

namespace {

enum : ResType { kDescriptorType = 'MDIR', kObsoleteList = 'OBSM', kLoadableList = 'VMLT', kCompanionFile = 'Coxy' };
enum : short { kModuleListID = 128 };
enum : OSType { kSerialServer = 'ssrv', kAcquisitionManager = 'VMGR' };
enum : UInt16 { kShiftKey = 0x0200 };

CFBundleRef BundleAt(MFileSpec bundle)
{
    CFURLRef url = toolbox::CFURLCreateWithPath(bundle.GetPathName(), true);
    if (!url)
        return nullptr;
    CFBundleRef made = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return made;
}

// Whether the list resource of four-character codes holds the signature.
Boolean ListHolds(ResType listType, OSType signature)
{
    Handle list = GetResource(listType, kModuleListID);
    if (!list)
        return false;
    ScopeGuard release([&] { ReleaseResource(list); });
    // A remainder under four bytes is ignored: a 10-byte list holds 2 codes, read at offsets 0 and
    // 4.
    const Size count = GetHandleSize(list) / 4;
    const UInt8* codes = reinterpret_cast<const UInt8*>(*list);
    for (Size n = 0; n < count; ++n) {
        if (toolbox::LoadBE32(codes + 4 * n) == signature)
            return true;
    }
    return false;
}

// The plug-in's name: the detached 'STR ' resource found through the resource chain.
Handle NameResource(short id)
{
    Handle name = GetResource('STR ', id);
    if (!name)
        return nullptr;
    // The name must outlive the plug-in's resource file, which RegisterPlugInFile closes; once
    // detached, it is no longer freed with that file.
    DetachResource(name);
    HNoPurge(name);
    return name;
}

// Days since 1 January 1904 as "16-Dec-2026", in the C locale's month names.
CBetterString BuildDateText(long days)
{
    DateTimeRec date;
    // The arithmetic has to be unsigned: day 44910 (16-Dec-2026) gives 3880224000 seconds, beyond
    // a signed 32-bit value. The product wraps after day 49710.
    SecondsToDate(UInt32(days) * 86400u, &date);
    std::tm parts = {};
    // std::tm counts months from 0 and years from 1900, so December 2026 becomes 11 and 126.
    parts.tm_mday = date.day;
    parts.tm_mon = date.month - 1;
    parts.tm_year = date.year - 1900;
    char text[32];
    std::strftime(text, sizeof text, "%d-%b-%Y", &parts);
    return CBetterString(text);
}

CBetterString VersionText(UInt32 version)
{
    Str255 text;
    VersionToString(short(version >> 16), text);
    return CBetterString(text);
}

} // namespace

CPlugInManager::CPlugInManager(CDirectorOwner* owner)
    : CDirector(nullptr)
    , fNextID(1)
    , fChainEnd(nullptr)
    , fSkipDrivers((GetModifiers() & kShiftKey) != 0)
{
    IDirectorOwner(owner);
    gCallbackProc = CallbackDispatch;
}

void CPlugInManager::RemoveDirector(CDirector* director)
{
    // A windowless director that closes itself when its last director leaves would take the registry with it.
    CDirectorOwner::RemoveDirector(director);
    // Otherwise the pointer would outlive its record and LoadPluginAtEndOfChain would use it. No
    // other record takes its place until the next scan.
    if (director == fChainEnd)
        fChainEnd = nullptr;
}

void CPlugInManager::RegisterPlugIns()
{
    MFileSpec folder = FindPlugInFolder();
    if (folder.DoesExist() && folder.IsDirectory())
        ScanPlugInFolder(folder);
}

MFileSpec CPlugInManager::UserPlugInFolder(const CBetterString& userName)
{
    FSRef data;
    // FSFindFolder answers non-zero on failure, which gives the empty spec just as an empty user
    // name does. The caller must check that the resulting folder exists.
    if (userName.length() == 0 || FSFindFolder(kUserDomain, kApplicationSupportFolderType, kDontCreateFolder, &data))
        return MFileSpec();
    return MFileSpec(MFileSpec(MFileSpec(MFileSpec(data), "Quorvex"), "Plugins"), userName);
}

CBetterString CPlugInManager::LoggedInUserName()
{
    CPlugInHost* host = CPlugInHost::OfApplication();
    return host ? host->LoggedInUserFolderName() : CBetterString();
}

MFileSpec CPlugInManager::FindPlugInFolder()
{
    MFileSpec user = UserPlugInFolder(LoggedInUserName());
    if (user.GetForm() != MFileSpec::kEmptyForm && user.DoesExist() && user.IsDirectory())
        return user;
    CFURLRef url = CFBundleCopyBundleURL(CFBundleGetMainBundle());
    if (!url)
        return MFileSpec();
    const std::string path = toolbox::CFURLGetPath(url);
    CFRelease(url);
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
        return MFileSpec();
    return MFileSpec(MFileSpec(MFileSpec(ref), "Contents"), "Plugins");
}

void CPlugInManager::ScanPlugInFolder(const MFileSpec& folder)
{
    MFileSpec scanned(folder);
    for (MFileSpec& item : scanned.GetFolderContents()) {
        try {
            const bool isBundle
                = item.IsDirectory() && (item.GetExtension() == "plugin" || item.GetExtension() == "bundle");
            if (isBundle || (!item.IsDirectory() && item.GetType() == kCompanionFile))
                RegisterPlugInFile(item);
        } catch (...) {
            // One broken bundle never keeps the others from loading.
        }
    }
    // The cast relies on the director list holding nothing but CPlugIn records. With no director
    // the list is not touched.
    fChainEnd = CountDirectors() > 0 ? static_cast<CPlugIn*>(itsDirectors->LastItem()) : nullptr;
}

void CPlugInManager::RegisterPlugInFile(const MFileSpec& bundle)
{
    CFBundleRef bundleRef = BundleAt(bundle);
    if (!bundleRef)
        return;
    LogInfoProblem(bundleRef, bundle);
    const ResFileRefNum saved = CurResFile();
    const ResFileRefNum map = CFBundleOpenBundleResourceMap(bundleRef);
    if (map == kResFileNotOpened)
        return;
    ScopeGuard close([&] {
        CloseResFile(map);
        UseResFile(saved);
    });
    UseResFile(map);
    const ResourceCount count = Count1Resources(kDescriptorType);
    for (ResourceIndex index = 1; index <= count; ++index) {
        // Starting the previous module may have changed the current file, and Get1IndResource
        // looks in the current one only.
        UseResFile(map);
        Handle descriptor = Get1IndResource(kDescriptorType, index);
        if (!descriptor)
            continue;
        HNoPurge(descriptor);
        ResID id = 0;
        ResType type = 0;
        Str255 name;
        // The ID must be read before DetachResource, after which the handle is no longer a
        // resource.
        GetResInfo(descriptor, &id, &type, name);
        DetachResource(descriptor);
        // The detached handle belongs to this loop and is disposed once the descriptor's
        // registration has ended, even by an exception.
        ScopeGuard dispose([&] { DisposeHandle(descriptor); });
        RegisterPlugInResource(descriptor, bundle, id);
    }
}

void CPlugInManager::LogInfoProblem(CFBundleRef bundleRef, MFileSpec bundle)
{
    const std::string problem = toolbox::CFBundleGetInfoProblem(bundleRef);
    if (problem.empty())
        return;
    CBetterString line(kHostLogStrings, kLogBadInfoPlist);
    line.Replace("%1", bundle.GetFileName());
    line.Replace("%2", CBetterString(problem.c_str()));
    AddSessionLogLine(line, kLogWarningLevel);
}

void CPlugInManager::RegisterPlugInResource(Handle descriptorHandle, const MFileSpec& bundle, short resourceID)
{
    ModuleDescriptor descriptor;
    if (!ModuleDescriptor::Read(descriptorHandle, &descriptor) || descriptor.magic != ModuleDescriptor::kMagic)
        return;
    // The first plug-in with a signature wins; a later one is dropped without a log line.
    if (GetPlugInSignature(descriptor.signature))
        return;
    // A refused plug-in leaves its number to the next one, because only StartPlugIn advances
    // fNextID.
    auto* plugIn = new CPlugIn(this, fNextID);
    CFBundleRef bundleRef = BundleAt(bundle);
    plugIn->Describe(descriptor, bundle, resourceID, bundleRef ? CFBundleGetVersionNumber(bundleRef) : 0);
    plugIn->SetName(NameResource(descriptor.nameID));
    // Both refusals come before the record joins the list and before the start-up message, so a
    // refused module is not started.
    if (IsObsoleteModule(descriptor.signature)) {
        LogRefusal(plugIn, kLogObsolete, kLogFailureLevel);
        return;
    }
    if (fSkipDrivers && (descriptor.signature == kSerialServer || descriptor.signature == kAcquisitionManager)) {
        LogRefusal(plugIn, kLogSkippedWithShift, kLogSkippedLevel);
        return;
    }
    CPlugInHost* host = CPlugInHost::OfApplication();
    if (plugIn->GetPlugInID() > 0 && host) {
        CBetterString splash(kHostSplashStrings, kSplashLoadingPlugIn);
        splash += plugIn->GetName();
        Str255 message;
        splash.GetPStr(message);
        host->SplashMessage(message);
    }
    short error = noErr;
    const UInt32 capabilities = plugIn->GetCapabilities();
    // A module with both flags is refused everywhere: on Mac OS X by the first test, elsewhere by
    // the second.
    if ((capabilities & kPlugCapNotForMacOSX) && gImportFlags.onMacOSX)
        error = kErrModuleNotForMacOSX;
    else if ((capabilities & kPlugCapNeedsMacOSX) && !gImportFlags.onMacOSX)
        error = kErrModuleNeedsMacOSX;
    // Listed before it starts, so that a look-up made during the start-up message already finds
    // it.
    AddDirector(plugIn);
    if (error == noErr)
        error = StartPlugIn(plugIn);
    if (error == noErr) {
        LogStarted(plugIn);
    } else {
        LogNotStarted(plugIn, error);
        plugIn->MarkQuitSent();
        delete plugIn;
    }
    if (host)
        host->UpdateSplash();
}

short CPlugInManager::StartPlugIn(CPlugIn* plugIn)
{
    // The ID is used up even when the start then fails: after a failed plug-in with ID 3 the next
    // external one gets 4. Internal plug-ins use up none.
    if (!plugIn->IsInternal())
        ++fNextID;
    short error = noErr;
    try {
        // The module can fill in this pointer during the start-up call. It is stored even with an
        // error answer, but an exception skips that and the last error is answered.
        CModule* module = nullptr;
        error = plugIn->CallPlugIn(kPlugMsgStartUp, &module);
        plugIn->SetModule(module);
    } catch (...) {
        error = short(gLastError);
    }
    return error;
}

// Takes the record over: it is deleted at the end, so a caller must return without using it again.
void CPlugInManager::LogRefusal(CPlugIn* plugIn, short reason, short level)
{
    CBetterString line(kHostLogStrings, kLogPlugInPrefix);
    line += plugIn->GetName();
    line += CBetterString(kHostLogStrings, reason);
    AddSessionLogLine(line, level);
    // Never started, so never to be told to close and quit: that would load the refused code.
    plugIn->MarkQuitSent();
    delete plugIn;
}

void CPlugInManager::LogStarted(CPlugIn* plugIn)
{
    CBetterString line(kHostLogStrings, kLogPlugInStarted);
    line += plugIn->GetName();
    line += " (";
    line += VersionText(plugIn->GetFileVersion());
    // A build date of 0 is left out, so the line ends in the version alone, as in (1.2) instead of
    // (1.2, 16-Dec-2026).
    if (long date = plugIn->GetBuildDate()) {
        line += ", ";
        line += BuildDateText(date);
    }
    line += ")";
    AddSessionLogLine(line, kLogStartedLevel);
}

void CPlugInManager::LogNotStarted(CPlugIn* plugIn, short error)
{
    CBetterString prefix(kHostLogStrings, kLogPlugInPrefix);
    prefix += plugIn->GetName();
    prefix += CBetterString(kHostLogStrings, kLogNotStarted);
    LogErrorLine(error, kLogFailureLevel, &prefix, nullptr, nullptr);
}

// Hands out a copy, so a loop over it is not upset by plug-ins leaving or moving in the list. Its
// pointers can go stale, which is why SendToEachModule tests Includes before using one.
std::vector<CPlugIn*> CPlugInManager::PlugIns() const
{
    std::vector<CPlugIn*> plugIns;
    for (long n = 1; n <= CountDirectors(); ++n)
        plugIns.push_back(static_cast<CPlugIn*>(itsDirectors->NthItem(n)));
    return plugIns;
}

short CPlugInManager::CountPlugIns() const
{
    return short(CountDirectors());
}

short CPlugInManager::CountExternalPlugIns() const
{
    short count = 0;
    for (CPlugIn* plugIn : PlugIns())
        count += plugIn->IsInternal() ? 0 : 1;
    return count;
}

CPlugIn* CPlugInManager::GetPlugInSignature(OSType signature) const
{
    for (CPlugIn* plugIn : PlugIns()) {
        if (plugIn->GetSignature() == signature)
            return plugIn;
    }
    return nullptr;
}

CPlugIn* CPlugInManager::GetPlugInID(short id) const
{
    for (CPlugIn* plugIn : PlugIns()) {
        if (plugIn->GetPlugInID() == id)
            return plugIn;
    }
    return nullptr;
}

short CPlugInManager::SendToEachModule(short message, void* data)
{
    short answered = 0;
    // A plug-in may release another (or itself) while it is called: only those still registered are called.
    for (CPlugIn* plugIn : PlugIns()) {
        if (!itsDirectors || !itsDirectors->Includes(plugIn))
            continue;
        try {
            if (plugIn->CallPlugIn(message, data) == noErr)
                ++answered;
        } catch (...) {
        }
    }
    return answered;
}

// The plug-ins still listed get the same sleep pointer in turn. Unlike in SendToEachModule, an
// exception is not caught here and ends the round.
void CPlugInManager::PlugInIdle(SInt32* sleep)
{
    for (CPlugIn* plugIn : PlugIns()) {
        if (itsDirectors && itsDirectors->Includes(plugIn))
            plugIn->Dawdle(sleep);
    }
}

void CPlugInManager::UpdateMenusBlind()
{
    for (CPlugIn* plugIn : PlugIns()) {
        if (itsDirectors && itsDirectors->Includes(plugIn))
            plugIn->UpdateMenusBlind();
    }
}

void CPlugInManager::DoUnhandledCommand(long command)
{
    for (CPlugIn* plugIn : PlugIns()) {
        if (itsDirectors && itsDirectors->Includes(plugIn))
            plugIn->DoUnhandledCommand(command);
    }
}

short CPlugInManager::TryPlugInOpenFile(const MFileSpec& file)
{
    // Stays paramErr when no plug-in opens files; otherwise the last refusal is answered. Answers
    // of -43 and then -50 give -50.
    short answer = paramErr;
    for (CPlugIn* plugIn : PlugIns()) {
        if (!(plugIn->GetCapabilities() & kPlugCapFiles))
            continue;
        answer = plugIn->TryOpenFile(file);
        if (answer == noErr)
            return noErr;
    }
    return answer;
}

void CPlugInManager::InstallPrefHandlers(ListRec** panelList)
{
    if (!gAddPrefHandler)
        return;
    // With fNextID 4 the IDs 1 to 3 are tried. Gaps left by failed or released plug-ins give null
    // and are passed over.
    for (short id = 1; id < fNextID; ++id) {
        CPlugIn* plugIn = GetPlugInID(id);
        if (plugIn && (plugIn->GetCapabilities() & kPlugCapPrefs))
            gAddPrefHandler(panelList, PlugInPrefsHandler, id);
    }
}

void CPlugInManager::LoadPluginAtEndOfChain()
{
    // Without a usable plug-in file the current resource file stays as it is.
    if (fChainEnd && fChainEnd->GetResFile() != kResFileNotOpened)
        UseResFile(fChainEnd->GetResFile());
}

Boolean CPlugInManager::IsObsoleteModule(OSType signature) const
{
    return ListHolds(kObsoleteList, signature);
}

Boolean CPlugInManager::IsLoadableModule(OSType signature) const
{
    return ListHolds(kLoadableList, signature);
}

// Deletes from the bottom up, so the numbers of the items still to go do not shift: of 7 items, 5
// to 1 are deleted. With no plug-in registered the menu is left untouched.
void CPlugInManager::BuildPlugInsMenu(MenuRef menu, Boolean ellipsis)
{
    if (!menu || CountPlugIns() == 0)
        return;
    // The two items that were last stay: they are the menu's own.
    for (short item = short(CountMenuItems(menu) - 2); item >= 1; --item)
        DeleteMenuItem(menu, item);
    static const unsigned char kPlaceholder[] = { 3, '*', '*', '*' };
    for (CPlugIn* plugIn : PlugIns()) {
        if (plugIn->IsInternal())
            continue;
        // AppendMenu reads characters such as / and ( as commands, so the item starts with a plain
        // placeholder and SetMenuItemText then sets the name literally.
        AppendMenu(menu, kPlaceholder);
        CBetterString name = plugIn->GetName();
        if (ellipsis)
            name += char(0xC9);
        Str255 text;
        name.GetPStr(text);
        SetMenuItemText(menu, short(CountMenuItems(menu)), text);
    }
}

void CPlugInManager::RemovePlugIn(OSType signature)
{
    // An unknown signature gives null, and deleting null does nothing.
    ReleasePlugIn(GetPlugInSignature(signature));
}

void CPlugInManager::ReleasePlugIn(CPlugIn* plugIn)
{
    delete plugIn;
}
