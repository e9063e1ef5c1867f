// The entry every plug-in exports: turns the host's messages into calls of the plug-in's module. No failure leaves
// it: a failure inside a module call answers its error code.

#include "shared/entry/PlugInEntry.h"

#include "app/MBuildDateTime.h"
#include "foundation/CException.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "views/CWindow.h"

namespace {

short StartUp(CPlugIn* plugIn, PlugInCallbackProc callback, void* data)
{
    CAutoModule* module = ModuleStartUp(plugIn, callback);
    if (!module)
        return memFullErr;
    module->SetCallback(callback);
    *static_cast<CModule**>(data) = module;
    return noErr;
}

// The bounds of the window's visible region, the area its module draws.
Rect VisibleBounds(CWindow* window)
{
    Rect bounds = { 0, 0, 0, 0 };
    if (window && window->GetMacPort()) {
        RgnHandle visible = NewRgn();
        GetPortVisibleRegion(window->GetMacPort(), visible);
        GetRegionBounds(visible, &bounds);
        DisposeRgn(visible);
    }
    return bounds;
}

// Messages 27 to 30: the preferences dialog's panel record of the module's panel.
short DispatchPrefs(short message, CAutoModule* module, PrefPanelRecord* panel)
{
    if (!panel)
        return paramErr;
    const short itemBase = panel->descriptor.itemBase;
    switch (message) {
    case kPlugMsgGetPrefDescriptor:
        return GetPrefDescriptor(module->GetResBase(), &panel->descriptor);
    case kPlugMsgEnterPrefs:
        module->EnterPrefs(panel->dialog, itemBase, panel->prefs);
        break;
    case kPlugMsgExitPrefs:
        module->ExitPrefs(panel->dialog, itemBase, panel->prefs);
        break;
    default:
        module->DoPrefClick(panel->dialog, itemBase, panel->itemHit);
        break;
    }
    return noErr;
}

// The day this plug-in was compiled, in days since 1 January 1904.
long PlugInBuildDate()
{
    return MBuildDateTime::DaysOfDateText(__DATE__);
}

short Dispatch(short message, CAutoModule* module, void* data)
{
    auto* click = static_cast<PlugInClickRecord*>(data);
    switch (message) {
    case 4:
    case 21:
    case 22:
    case 24:
    case 26:
        // Host messages that no module of this dispatcher answers.
        return noErr;
    case kPlugMsgQuit:
        module->Close();
        delete module;
        return noErr;
    case kPlugMsgGetInfo:
        module->GetInfo(static_cast<tPlugInInfo*>(data));
        return noErr;
    case kPlugMsgMakeMenus:
        module->MakeMenus();
        return noErr;
    case kPlugMsgDoMenuCommand: {
        const long choice = reinterpret_cast<long>(data);
        return module->DoMenuCommand(short(choice >> 16), short(choice & 0xFFFF)) ? short(noErr) : short(paramErr);
    }
    case kPlugMsgDoCommand:
        module->DoCommand(reinterpret_cast<long>(data));
        return noErr;
    case kPlugMsgUpdateMenus:
        module->UpdateMenus();
        return noErr;
    case kPlugMsgCloseWindow:
        module->CloseWindow(static_cast<CWindow*>(data));
        return noErr;
    case kPlugMsgUpdateWindow: {
        if (auto* window = static_cast<CWindow*>(data)) {
            Rect area = VisibleBounds(window);
            module->Update(window, &area);
        }
        return noErr;
    }
    case kPlugMsgActivateWindow:
        module->ActivateWindow(static_cast<CWindow*>(data));
        return noErr;
    case kPlugMsgDeactivateWindow:
        module->DeactivateWindow(static_cast<CWindow*>(data));
        return noErr;
    case kPlugMsgClickInWindow:
        module->DispatchClick(click->window, click->where, click->modifiers, click->when);
        return noErr;
    case kPlugMsgAdjustCursor:
        module->AdjustCursor(click->window, click->where, click->modifiers);
        return noErr;
    case kPlugMsgKeyEvent: {
        auto* key = static_cast<PlugInKeyRecord*>(data);
        module->HandleKeyEvent(key->window, char(key->key), key->modifiers);
        return noErr;
    }
    case kPlugMsgGetDataRect:
        module->GetDataRect(nullptr, static_cast<Rect*>(data));
        return noErr;
    case kPlugMsgAppStartingUp:
        module->AppStartingUp();
        return noErr;
    case kPlugMsgAddFileTypes:
        module->AddFileTypes();
        return noErr;
    case kPlugMsgOpenFile:
        return data ? module->OpenMacFile(*static_cast<MFileSpec*>(data)) : short(paramErr);
    case kPlugMsgGetPrefDescriptor:
    case kPlugMsgEnterPrefs:
    case kPlugMsgExitPrefs:
    case kPlugMsgPrefClick:
        return DispatchPrefs(message, module, static_cast<PrefPanelRecord*>(data));
    case kPlugMsgInitPrefs:
        *static_cast<Handle*>(data) = module->InitPrefs();
        return noErr;
    case kPlugMsgPrefsUpdated:
        module->PrefsUpdated(nullptr);
        return noErr;
    case kPlugMsgIdle:
        module->Idle();
        return noErr;
    case kPlugMsgUndo:
        module->Undo(static_cast<CTask*>(data));
        return noErr;
    case kPlugMsgGetModule:
        *static_cast<CModule**>(data) = module;
        return noErr;
    case kPlugMsgGetBuildDate:
        *static_cast<long*>(data) = PlugInBuildDate();
        return noErr;
    default:
        return module->DispatchPlugMessage(message, data);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) short PluginEntryPoint(
    short message, CPlugIn* plugIn, CModule* module, PlugInCallbackProc callback, void* data)
{
    try {
        if (message == kPlugMsgStartUp)
            return StartUp(plugIn, callback, data);
        // Without a module (never started, or already quit) there is nothing to tell.
        auto* own = dynamic_cast<CAutoModule*>(module);
        return own ? Dispatch(message, own, data) : short(noErr);
    } catch (const CException& failure) {
        return short(failure.error);
    } catch (...) {
        return memFullErr;
    }
}
