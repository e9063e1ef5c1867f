/*
 * Answers plug-ins' requests for host services. CallbackDispatch checks the selector and the
 * number of slots, then Dispatch turns the raw longs into typed arguments and calls the helper or
 * host object for that selector. The return value is an error code, while objects and other
 * answers go back through result, with pointers cast to long. Several services do nothing and
 * still answer noErr when the global object they need is missing. The file type list and the
 * position counter of the new submenu keep their state between calls.
 */
#include "plugin-host/CallbackDispatch.h"

#include "controls/CDocker.h"
#include "controls/ProgressDispatch.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CException.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInEditTask.h"
#include "plugin-host/CPlugInHost.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugInWindow.h"
#include "plugin-host/HierMenuTable.h"
#include "plugin-host/SaveFilterRegistry.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CClipboard.h"
#include "views/CDecorator.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"
#include "views/QXModalDialog.h"

#include <cstring>

namespace {
OSType sExtendedFileTypes[kMaxExtendedFileTypes];
}

// Points at the fixed array of 32 entries; only the first gNumFileTypes of them hold a type.
OSType* gExtendedFileTypeList = sExtendedFileTypes;
short gNumFileTypes = 0;

namespace {

enum : short { kNewMenuParent = 130, kNewSubmenu = 134, kAppTexts = 136, kNewSubmenuPrefix = 46 };
// Further host menus that exist only for plug-ins' commands.
enum : short { kProcessMenu = 400, kLayersMenu = 8960 };
enum : short { kLastSelector = 29, kGlobalObjectCount = 11, kImageDocWords = 8 };

// The position the next command takes in submenu 134. It goes up with each request sent there, so
// commands keep the order in which they were registered.
short sNewSubmenuItem = 3;

// Slots carry pointers as plain longs, so this relies on a long being wide enough for a pointer.
template <class T> T* Pointer(long slot)
{
    return reinterpret_cast<T*>(slot);
}

void SetResult(long* result, long value)
{
    if (result)
        *result = value;
}

// Puts a menu in the bar before beforeID. Without a menu bar it does nothing and answers noErr.
short RegisterPlugInMenu(short menuID, short beforeID)
{
    if (!gBartender)
        return noErr;
    gBartender->InsertInBar(menuID, beforeID);
    if (MenuHandle menu = gBartender->FindMacMenu(menuID)) {
        // A menu that still belongs to a resource file would be disposed of when that file closes;
        // detaching it keeps it alive in the bar.
        if (HomeResFile(reinterpret_cast<Handle>(menu)) != kResFileNotOpened)
            DetachResource(reinterpret_cast<Handle>(menu));
    }
    return noErr;
}

// Adds a type at the end of the list. A full list answers memFullErr, even for a type it already
// holds; otherwise a duplicate answers paramErr.
short AppendNewFileType(OSType type)
{
    if (!gExtendedFileTypeList || gNumFileTypes >= kMaxExtendedFileTypes)
        return memFullErr;
    for (short n = 0; n < gNumFileTypes; ++n) {
        if (gExtendedFileTypeList[n] == type)
            return paramErr;
    }
    gExtendedFileTypeList[gNumFileTypes++] = type;
    return noErr;
}

// Menu 130 in the bar, inserting it when it is missing.
void EnsureNewParentInBar(short menuID)
{
    // The menus that plug-ins fill join the bar with their first item.
    const bool pluginMenu = menuID == kNewMenuParent || menuID == kProcessMenu || menuID == kLayersMenu;
    // GetResource is asked first, so no menu without a resource is inserted. The caller must have
    // checked gBartender. A missing menu other than these three is left alone, and
    // RegisterMenuItem then answers paramErr for it.
    if (pluginMenu && !gBartender->FindMacMenu(menuID) && GetResource('MENU', menuID))
        gBartender->InsertInBar(menuID, 0);
}

bool StartsWithNewSubmenuPrefix(const unsigned char* text)
{
    Str255 prefix;
    GetIndString(prefix, kAppTexts, kNewSubmenuPrefix);
    // GetIndString gives an empty string when the resource is missing; without this test an empty
    // prefix would match every text.
    if (prefix[0] == 0 || text[0] < prefix[0])
        return false;
    Str255 start;
    start[0] = prefix[0];
    std::memcpy(start + 1, text + 1, prefix[0]);
    // The comparison heeds case but not accents.
    return EqualString(start, prefix, true, false);
}

// True for a text that begins with "-" or "(-", where "(" is the Menu Manager's mark for a
// disabled item. The length tests keep it from reading past a text such as "(" alone.
bool IsSeparatorText(const unsigned char* text)
{
    return text[0] >= 1 && (text[1] == '-' || (text[0] >= 2 && text[1] == '(' && text[2] == '-'));
}

bool IsSeparatorItem(MenuHandle menu, short item)
{
    Str255 text;
    GetMenuItemText(menu, item, text);
    return IsSeparatorText(text);
}

// Adds a command to a menu at a 1-based position, or sends it to submenu 134 when the plug-in
// names that menu or the text for menu 130 begins with the prefix. Empty text, no menu bar or an
// unknown menu answers paramErr.
short RegisterMenuItem(short menuID, short item, const unsigned char* text, long command)
{
    if (!text || text[0] == 0 || !gBartender)
        return paramErr;
    Str255 itemText;
    // Works on a copy, because the prefix may be cut off below and the text belongs to the
    // plug-in. The extra byte is the length.
    std::memcpy(itemText, text, size_t(text[0]) + 1);
    bool newSubmenu = menuID == kNewSubmenu;
    if (menuID == kNewMenuParent && StartsWithNewSubmenuPrefix(itemText)) {
        Str255 prefix;
        GetIndString(prefix, kAppTexts, kNewSubmenuPrefix);
        const UInt8 rest = UInt8(itemText[0] - prefix[0]);
        // Cuts off the prefix in place; memmove is used because the ranges can overlap. With a
        // prefix of 4 characters and a text of 10, bytes 5 to 10 move to 1 to 6 and the length
        // becomes 6.
        std::memmove(itemText + 1, itemText + 1 + prefix[0], rest);
        itemText[0] = rest;
        newSubmenu = true;
    }
    if (newSubmenu) {
        // The plug-in's own item number is replaced here.
        item = sNewSubmenuItem++;
        menuID = kNewSubmenu;
        // The submenu is made by the first command that needs it.
        if (!gBartender->FindMacMenu(kNewSubmenu)) {
            gBartender->AddMenu(kNewSubmenu, true, -1);
            gBartender->RejigNewMenu();
        }
    }
    EnsureNewParentInBar(menuID);
    MenuHandle menu = gBartender->FindMacMenu(menuID);
    if (!menu)
        return paramErr;
    const short count = short(CountMenuItems(menu));
    // With 5 items, both -1 and 9 become 6, the place after the last item. This also absorbs a
    // submenu counter that has run ahead of the menu, since a separator dropped below has already
    // used up a number.
    if (item == -1 || item > count)
        item = short(count + 1);
    // Each plug-in opens its group with a separator; the first group of a menu, or one after an empty group,
    // needs none.
    if (IsSeparatorText(itemText) && (item == 1 || IsSeparatorItem(menu, short(item - 1))))
        return noErr;
    // The command goes in after the given item, hence the position less one.
    gBartender->InsertMenuCmd(command, itemText, menuID, short(item - 1));
    return noErr;
}

// A dock of the application's palette docker that no palette uses: one from its pool, else a new one.
short GetFreePaletteDock(CPlugInHost* host, long* result)
{
    // Cleared first, so that each failure below leaves a null dock.
    SetResult(result, 0);
    CDocker* docker = host ? host->GetDocker() : nullptr;
    if (!docker)
        return memFullErr;
    CPaletteDock* dock = docker->GetDockFromPool();
    if (!dock)
        dock = docker->GetDock(1);
    SetResult(result, reinterpret_cast<long>(dock));
    return dock ? short(noErr) : short(memFullErr);
}

// Fills 11 consecutive longs, so result must have room for them. Plug-ins find the objects by
// position, so the order must stay as it is. Slot 6 is always 0, and without a host slots 3 to 5
// are 0 as well, still with noErr.
short GetGlobalObjects(long* result)
{
    if (!result)
        return paramErr;
    CPlugInHost* host = CPlugInHost::OfApplication();
    const long objects[kGlobalObjectCount] = { reinterpret_cast<long>(gApplication), reinterpret_cast<long>(gBartender),
        reinterpret_cast<long>(gDesktop), reinterpret_cast<long>(host ? host->GetDocker() : nullptr),
        reinterpret_cast<long>(host ? host->GetWindowsMenu() : nullptr),
        reinterpret_cast<long>(host ? host->GetPlugInManager() : nullptr), 0, reinterpret_cast<long>(gClipboard),
        reinterpret_cast<long>(gDecorator), reinterpret_cast<long>(gGopher), reinterpret_cast<long>(&gSystem) };
    std::copy(std::begin(objects), std::end(objects), result);
    return noErr;
}

// A modal dialog or alert in front is no document: the image document behind it is still the one worked on.
short GetCurImageDocObjects(long* result)
{
    CWindow* window = gDesktop ? gDesktop->GetTopDocumentWindow() : nullptr;
    auto* document = window ? dynamic_cast<CBenchMainDocument*>(window->GetSupervisor()) : nullptr;
    if (!document || !result)
        return paramErr;
    CLayerPanorama* panorama = document->GetPanorama();
    CLayer* layer = panorama ? panorama->GetCurrentLayer() : nullptr;
    // Eight longs in fixed order, with the current layer in both slots 2 and 3. A document without
    // a panorama still answers noErr, with zeros for the layer, panorama, selection and
    // calibration.
    const long words[kImageDocWords]
        = { reinterpret_cast<long>(document), reinterpret_cast<long>(window), reinterpret_cast<long>(layer),
              reinterpret_cast<long>(layer), reinterpret_cast<long>(document->GetLayerManager()),
              reinterpret_cast<long>(panorama), reinterpret_cast<long>(panorama ? panorama->GetSelection() : nullptr),
              reinterpret_cast<long>(panorama ? panorama->GetCalibration() : nullptr) };
    std::copy(std::begin(words), std::end(words), result);
    return noErr;
}

// Builds an undo task from five slots and hands it to the bureaucrat in slot 2; without one,
// nothing is built and the answer is paramErr. If the task cannot undo, the answer is memFullErr,
// though result still receives the task.
short SetUpPIUndo(long* params, long* result)
{
    auto* bureaucrat = Pointer<CBureaucrat>(params[2]);
    if (!bureaucrat)
        return paramErr;
    auto* task = new CPlugInEditTask(
        Pointer<const unsigned char>(params[0]), Pointer<CLayer>(params[1]), Pointer<CPlugIn>(params[3]), params[4]);
    bureaucrat->Notify(task);
    SetResult(result, reinterpret_cast<long>(task));
    return task->CanUndo() ? short(noErr) : short(memFullErr);
}

// Builds the window with the plug-in loaded, then unloads it and makes the earlier resource file
// current again. The catch block does the same before passing the failure on, so each load that
// succeeds is matched by one unload. plugIn must point to a live plug-in.
short MakePlugInWindow(short resID, Boolean visible, CPlugIn* plugIn, long* result)
{
    const ResFileRefNum saved = CurResFile();
    plugIn->LoadPlugIn();
    CWindow* window = nullptr;
    try {
        window = new CPlugInWindow(resID, visible, plugIn);
        plugIn->AddWindow(window);
    } catch (...) {
        plugIn->UnloadPlugIn();
        UseResFile(saved);
        throw;
    }
    plugIn->UnloadPlugIn();
    UseResFile(saved);
    SetResult(result, reinterpret_cast<long>(window));
    return noErr;
}

short PlugPlugSendMessage(OSType signature, short message, void* data, long* result)
{
    SetResult(result, 0);
    CPlugInManager* manager = ApplicationPlugInManager();
    CPlugIn* plugIn = manager ? manager->GetPlugInSignature(signature) : nullptr;
    if (!plugIn)
        return paramErr;
    // Set before the call, so the sender has the receiver's pointer even if the message fails. The
    // returned code is the receiver's own answer.
    SetResult(result, reinterpret_cast<long>(plugIn));
    return plugIn->CallPlugIn(message, data);
}

short ReleasePlugIn(OSType signature)
{
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->RemovePlugIn(signature);
    return noErr;
}

// The services a plug-in asks for; the caller has made sure the parameter slots it reads exist.
short Dispatch(short selector, short count, long* p, long* result)
{
    CPlugInHost* host = CPlugInHost::OfApplication();
    switch (selector) {
    case 0:
        return noErr;
    case 1:
        return RegisterPlugInMenu(short(p[0]), short(p[1]));
    case 2:
        if (gBartender)
            gBartender->EnableCmd(p[0]);
        return noErr;
    case 3:
        if (gApplication)
            gApplication->DialogUp();
        return noErr;
    case 4:
        if (gApplication)
            gApplication->DialogDown();
        return noErr;
    case 5:
        return MakePlugInWindow(short(p[0]), Boolean(p[1] != 0), Pointer<CPlugIn>(p[2]), result);
    case 6:
        if (gApplication)
            gApplication->RegisterWindow(Pointer<CWindow>(p[0]));
        return noErr;
    case kProgressOpenSelector:
    case kProgressMessageSelector:
    case kProgressUpdateSelector:
    case kProgressCloseSelector:
    case kProgressDelaySelector:
        return ProgressDispatch(selector, p, result);
    case 11:
        return AppendNewFileType(OSType(p[0]));
    case 12:
        return GetFreePaletteDock(host, result);
    case 13:
        if (gApplication)
            gApplication->UnregisterWindow(Pointer<CWindow>(p[0]));
        return noErr;
    case 14:
        return RegisterMenuItem(short(p[0]), short(p[1]), Pointer<const unsigned char>(p[2]), p[3]);
    case 15:
        return GetGlobalObjects(result);
    case 17:
        SetResult(result, reinterpret_cast<long>(gDesktop ? gDesktop->GetTopWindow() : nullptr));
        return noErr;
    case 18:
        return GetCurImageDocObjects(result);
    case 19:
        return SetUpPIUndo(p, result);
    case 20:
        // Each call makes a new routine pointer, and none is kept here.
        SetResult(result, reinterpret_cast<long>(NewModalFilterUPP(TCLMoveableFilterProc)));
        return noErr;
    case 21:
        return HierMenuTable::Register(short(p[0]), short(p[1]), short(p[2]), p[3]);
    case 22: {
        Handle preference = GetPrefResource(ResType(p[0]), short(p[1]), kUserPrefLevel);
        SetResult(result, reinterpret_cast<long>(preference));
        return preference ? short(noErr) : short(resNotFound);
    }
    case 23:
        return short(
            UpdateOrAddPrefResource(ResType(p[0]), short(p[1]), reinterpret_cast<Handle>(p[2]), kUserPrefLevel));
    case 24:
        return PlugPlugSendMessage(OSType(p[0]), short(p[1]), Pointer<void>(p[2]), result);
    case 25:
        if (host)
            host->SplashMessage(Pointer<unsigned char>(p[0]));
        return noErr;
    case 26:
        AddSessionLogLine(Pointer<const char>(p[0]), p[1], short(p[2]));
        return noErr;
    case 27:
        // A menu that was never registered gets its own number back.
        SetResult(result, HierMenuTable::HostMenuID(short(p[0])));
        return noErr;
    case 28:
        // The fourth slot is optional: the table asks for only three, so it is read only when
        // count says it is there and is 0 otherwise.
        return RegisterFilter(static_cast<unsigned long>(p[0]), Pointer<CPlugIn>(p[1]), Pointer<unsigned char>(p[2]),
            count > 3 ? p[3] : 0);
    case 29:
        return ReleasePlugIn(OSType(p[0]));
    default:
        return paramErr;
    }
}

// The parameter slots each selector reads.
short SlotsRead(short selector)
{
    // Indexed by selector, so selector 14 needs 4 slots, p[0] to p[3]. An entry lower than what
    // Dispatch reads would let it run past the plug-in's block; a new selector needs an entry
    // here, a case in Dispatch and a higher kLastSelector.
    static const short kSlots[kLastSelector + 1]
        = { 0, 2, 1, 0, 0, 3, 1, 3, 2, 2, 1, 1, 0, 1, 4, 0, 2, 0, 0, 5, 0, 4, 2, 3, 3, 1, 3, 1, 3, 1 };
    return kSlots[selector];
}

} // namespace

short CallbackDispatch(short selector, short count, long* params, long* result)
{
    // This must come before SlotsRead, which uses the selector as an index without checking it.
    if (selector < 0 || selector > kLastSelector)
        return paramErr;
    // A plug-in that passes fewer slots than the service reads gets paramErr, not a read past its block.
    const short needed = SlotsRead(selector);
    // A service that reads no slots may be called with null params.
    if (needed > 0 && (!params || count < needed))
        return paramErr;
    try {
        return Dispatch(selector, count, params, result);
    } catch (const CException& failure) {
        // Only building a window and setting up undo pass their failures on to the plug-in.
        if (selector == 5 || selector == 19)
            throw;
        // For the other services the failure becomes the returned error code. Exceptions that are
        // not a CException are not caught here and pass through.
        return short(failure.error);
    }
}
