/*
 * Packs a dock's state into a preference record and applies such a record to a dock again. Saving
 * gathers window position, flags and palette signatures into one handle and stores it under the
 * dock's ID. Restoring works palette by palette: it searches the user's preference file for a
 * record with the palette's signature, reads that into a DockRecord, moves the palette into the
 * dock it names and renumbers the tabs. Each call works with the saved palettes that are in the
 * dock by then, so a dock with several palettes takes shape over several calls.
 */
#include "controls/CPaletteWindowSaver.h"

#include "controls/CDockPane.h"
#include "controls/CDocker.h"
#include "controls/CKVPalette.h"
#include "controls/CPaletteDock.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CWindow.h"

#include <algorithm>
#include <map>
#include <vector>

TCL_DEFINE_CLASS_INFO(CPaletteWindowSaver)

namespace {

enum : short { kScreenInset = 4 };
enum : OSErr { kNoSavedDock = -1 };
constexpr const char* kSourceName = "CPaletteWindowSaver";

// One dock record read back; false when the record is missing or shorter than its palette count says.
struct DockRecord {
    short dockID = 0;
    Point normalLocation {};
    Point iconLocation {};
    Boolean iconised = false;
    Boolean visible = false;
    // An index into signatures; Parse does not check its range, so its user must.
    short frontTab = 0;
    short height = 0;
    std::vector<OSType> signatures;

    // From the stored record of that id.
    Boolean Read(short id)
    {
        Handle record = GetPrefResource(CPaletteWindowSaver::kDockRecordType, id, 0);
        if (!record)
            return false;
        ScopeGuard dispose([record] { DisposeHandle(record); });
        return Parse(record);
    }

    // The shortest record accepted has 50 bytes, and one with 3 palettes needs 50 + 3 * 4 = 62.
    // Both size checks come before the first assignment, so a refused record leaves the fields as
    // they were. Everything is copied out, so the handle can be released afterwards.
    Boolean Parse(Handle record)
    {
        long size = GetHandleSize(record);
        const UInt8* bytes = reinterpret_cast<const UInt8*>(*record);
        if (size < CPaletteWindowSaver::kRecordSignatures)
            return false;
        short count = toolbox::LoadSignedHost16(bytes + CPaletteWindowSaver::kRecordCount);
        if (count < 0 || size < CPaletteWindowSaver::kRecordSignatures + 4L * count)
            return false;
        dockID = toolbox::LoadSignedHost16(bytes + CPaletteWindowSaver::kRecordDockID);
        normalLocation = LoadPoint(bytes + CPaletteWindowSaver::kRecordNormalLocation);
        iconLocation = LoadPoint(bytes + CPaletteWindowSaver::kRecordIconLocation);
        iconised = bytes[CPaletteWindowSaver::kRecordIconised] != 0;
        visible = bytes[CPaletteWindowSaver::kRecordVisible] != 0;
        frontTab = toolbox::LoadSignedHost16(bytes + CPaletteWindowSaver::kRecordFrontTab);
        height = toolbox::LoadSignedHost16(bytes + CPaletteWindowSaver::kRecordHeight);
        signatures.clear();
        for (short n = 0; n < count; ++n)
            signatures.push_back(toolbox::LoadHost32(bytes + CPaletteWindowSaver::kRecordSignatures + 4 * n));
        return true;
    }

    static Point LoadPoint(const UInt8* bytes)
    {
        return Point { toolbox::LoadSignedHost16(bytes), toolbox::LoadSignedHost16(bytes + 2) };
    }
};

// The user's preference file, open and current for the length of a scope; the former current file comes back.
class UserPrefFile {
public:
    // savedFile is declared before refNum and is therefore initialised first, while the former
    // file is still the current one.
    UserPrefFile()
        : savedFile(CurResFile())
        , refNum(OpenPrefResourceFile(&spec, false))
    {
    }
    ~UserPrefFile()
    {
        // Closing a resource file can change which one is current, so the former file is set last.
        ClosePrefsFile(refNum);
        UseResFile(savedFile);
    }
    UserPrefFile(const UserPrefFile&) = delete;
    UserPrefFile& operator=(const UserPrefFile&) = delete;

    Boolean IsOpen() const { return refNum != kResFileNotOpened; }

private:
    ResFileRefNum savedFile;
    FSSpec spec;
    SInt16 refNum;
};

void StorePoint(UInt8* bytes, Point point)
{
    toolbox::StoreHost16(bytes, UInt16(point.v));
    toolbox::StoreHost16(bytes + 2, UInt16(point.h));
}

} // namespace

void CPaletteWindowSaver::SaveDockWindow(CPaletteDock* dock)
{
    if (!dock)
        return;
    short count = dock->GetPaletteCount();
    if (count == 0) {
        UserPrefFile file;
        // Get1Resource searches the current file alone, so a record with the same ID in another
        // open resource file is not touched.
        if (Handle old = file.IsOpen() ? Get1Resource(kDockRecordType, dock->dockID) : nullptr) {
            // Once removed, the handle no longer belongs to the Resource Manager and has to be
            // disposed of here; if the removal failed it still does belong to it.
            RemoveResource(old);
            if (ResError() == noErr)
                DisposeHandle(old);
        }
        return;
    }
    // Cleared memory supplies the zero bytes between the height and the count, which are not
    // written below. Two palettes give 50 + 8 = 58 bytes.
    Handle record = NewHandleClear(kRecordSignatures + 4L * count);
    if (!record)
        return;
    ScopeGuard dispose([record] { DisposeHandle(record); });
    CKVPalette* front = dock->GetTopPalette(nullptr);
    Point location {};
    front->GetWindowLocation(&location);
    // The window's present position is the icon location while the dock is iconised and the normal
    // location otherwise; the other of the two comes from what the dock remembers.
    Point normal = dock->iconised ? dock->normalLocation : location;
    Point icon = dock->iconised ? location : dock->iconLocation;
    LongRect aperture;
    dock->GetWindow()->GetAperture(&aperture);
    UInt8* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreHost16(bytes + kRecordDockID, UInt16(dock->dockID));
    StorePoint(bytes + kRecordNormalLocation, normal);
    StorePoint(bytes + kRecordIconLocation, icon);
    bytes[kRecordIconised] = dock->iconised ? 1 : 0;
    bytes[kRecordVisible] = dock->hidden ? 0 : 1;
    // RestoreDockWindow uses this as an index into the signature list, so it finds the same
    // palette only while the tab indices run from 0 without gaps.
    toolbox::StoreHost16(bytes + kRecordFrontTab, front->tabIndex);
    toolbox::StoreHost16(bytes + kRecordHeight, UInt16(aperture.bottom - aperture.top));
    toolbox::StoreHost16(bytes + kRecordCount, UInt16(count));
    // The map sorts by tab index: palettes met with tabs 2, 0, 1 are written in the order 0, 1, 2.
    std::map<short, OSType> palPositionMap;
    for (short n = 1; n <= count; ++n) {
        CKVPalette* aP = dock->GetNthPalette(n);
        if (!aP)
            quorvex_assertion_failed("aP", kSourceName, __LINE__);
        palPositionMap[aP->tabIndex] = OSType(aP->GetSignature());
    }
    // Two palettes with the same tab index would share one entry, leaving fewer signatures than
    // the count already stored.
    if (palPositionMap.size() != size_t(count))
        quorvex_assertion_failed("palPositionMap.size() == numPalettes", kSourceName, __LINE__);
    long offset = kRecordSignatures;
    for (const auto& [tab, signature] : palPositionMap) {
        toolbox::StoreHost32(bytes + offset, signature);
        offset += 4;
    }
    // Written, the record belongs to the preferences.
    if (UpdateOrAddPrefResource(kDockRecordType, dock->dockID, record, 0) == 0)
        dispose.Dismiss();
}

short CPaletteWindowSaver::FindDockIDContainingSig(long signature)
{
    short arrangement = CDocker::kDefaultArrangement;
    short max = 0;
    // Without usable preferences the default number of docks serves as the limit for the search.
    if (!ReadPalettePrefs(&arrangement, &max) || max < 1)
        max = CDocker::kDefaultDockCount;
    UserPrefFile file;
    if (!file.IsOpen())
        return kNoSavedDock;
    short count = Count1Resources(kDockRecordType);
    for (short index = 1; index <= count; ++index) {
        Handle resource = Get1IndResource(kDockRecordType, index);
        if (!resource)
            continue;
        DockRecord record;
        // A record for a dock above the limit is passed over: with max 3, one for dock 4 does not
        // count even if it holds the signature.
        Boolean holds = record.Parse(resource) && record.dockID <= max
            && std::find(record.signatures.rbegin(), record.signatures.rend(), OSType(signature))
                != record.signatures.rend();
        ResID id = 0;
        ResType type = 0;
        Str255 name;
        // The ID has to be fetched before the release, after which the handle is no longer valid.
        GetResInfo(resource, &id, &type, name);
        ReleaseResource(resource);
        if (holds)
            return id;
    }
    return kNoSavedDock;
}

void CPaletteWindowSaver::RestoreDockWindow(CKVPalette* palette, unsigned char* iconised, unsigned char* visible)
{
    long signature = palette->GetSignature();
    Rect bounds;
    FailIfOSErr(GetAvailableWindowPositioningBounds(GetMainDevice(), &bounds));
    InsetRect(&bounds, kScreenInset, kScreenInset);
    short dockID = FindDockIDContainingSig(signature);
    if (dockID == kNoSavedDock)
        Failure(kNoSavedDock, 0);
    DockRecord record;
    if (!record.Read(dockID))
        FailIfNoResource(nullptr);
    CDocker* docker = palette->GetDock()->GetDocker();
    CPaletteDock* dock = docker->GetDock(record.dockID);
    if (!dock)
        Failure(memFullErr, 0);
    // Only a dock without a remembered height takes the saved one, so later palettes do not change
    // it. It is capped at the usable screen height less 8 pixels, 4 at each edge.
    if (dock->rememberedHeight == 0)
        dock->rememberedHeight = std::min<long>(record.height, bounds.bottom - bounds.top);
    if (!dock->PaletteInDock(palette)) {
        dock->inPool = false;
        docker->MovePalette(palette, dock);
    }
    // The locations are applied only while the dock holds a single palette; those that join it
    // later leave them alone.
    if (dock->GetPaletteCount() < 2) {
        Point normal = record.normalLocation;
        PinPointToScreens(&normal);
        dock->normalLocation = normal;
        Point icon = record.iconLocation;
        // The icon location is taken over only when PinPointToScreens returns false; otherwise the
        // dock keeps the one it has.
        if (!PinPointToScreens(&icon))
            dock->iconLocation = icon;
    }
    *iconised = record.iconised;
    *visible = record.visible;
    // Numbers go only to saved palettes present in the dock: with A, B, C saved and B absent, A
    // gets 0 and C gets 1.
    UInt8 nextTab = 0;
    for (OSType saved : record.signatures) {
        if (CKVPalette* inDock = dock->GetPaletteBySignature(long(saved)))
            inDock->tabIndex = nextTab++;
    }
    // The saved front palette may not be in the dock yet, in which case the selection stays as it
    // is.
    if (record.frontTab >= 0 && size_t(record.frontTab) < record.signatures.size()) {
        if (CKVPalette* front = dock->GetPaletteBySignature(long(record.signatures[size_t(record.frontTab)])))
            dock->SelectPalette(front, false);
    }
}
