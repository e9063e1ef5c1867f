// The entry every plug-in exports: turns the host's messages into calls of the plug-in's module. No failure leaves
// it: a failure inside a module call answers its error code.

#include "shared/entry/PlugInEntry.h"

#include "app/CDoranthApp.h"
#include "app/MBuildDateTime.h"
#include "foundation/ApplicationSignature.h"
#include "foundation/CException.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "views/CWindow.h"

#include <new>

short gPlugErr = paramErr;

namespace {

// The record a message's data word points to; a null pointer fails the message with -50.
template <typename Record> Record* Required(void* data)
{
    if (!data)
        Failure(paramErr, 0);
    return static_cast<Record*>(data);
}

short StartUp(CPlugIn* plugIn, PlugInCallbackProc callback, void* data)
{
    if (CDoranthApp::GetAppSignature() != kApplicationSignature)
        return kErrWrongHost;
    auto** slot = Required<CModule*>(data);
    CAutoModule* module = ModuleStartUp(plugIn, callback);
    if (!module)
        return gPlugErr ? gPlugErr : short(paramErr);
    module->SetCallback(callback);
    *slot = module;
    return noErr;
}

// The bounds of the window's visible region, the area its module draws.
Rect VisibleBounds(CWindow* window)
{
    Rect bounds = { 0, 0, 0, 0 };
    if (window->GetMacPort()) {
        CRegion visible;
        GetPortVisibleRegion(window->GetMacPort(), visible);
        visible.GetBounds(&bounds);
    }
    return bounds;
}

short Quit(CAutoModule* module)
{
    // The host never passes the module again, so it goes even when closing fails.
    ScopeGuard remove([module] { delete module; });
    module->Close();
    return noErr;
}

short DoCommand(CAutoModule* module, long command)
{
    module->SetCommandHandled(true);
    module->DoCommand(command);
    return module->GetCommandHandled() ? short(noErr) : short(paramErr);
}

// Messages 27 to 30: the preferences dialog's panel record of the module's panel.
short DispatchPrefs(short message, CAutoModule* module, void* data)
{
    auto* panel = Required<PrefPanelRecord>(data);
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
    switch (message) {
    case 4:
    case 21:
    case 22:
    case 24:
    case 26:
        // Host messages that no module of this dispatcher answers.
        return noErr;
    case kPlugMsgQuit:
        return Quit(module);
    case kPlugMsgGetInfo:
        module->GetInfo(Required<tPlugInInfo>(data));
        return noErr;
    case kPlugMsgMakeMenus:
        module->MakeMenus();
        return noErr;
    case kPlugMsgDoMenuCommand: {
        const long choice = reinterpret_cast<long>(data);
        return module->DoMenuCommand(short(choice >> 16), short(choice & 0xFFFF)) ? short(noErr) : short(paramErr);
    }
    case kPlugMsgDoCommand:
        return DoCommand(module, reinterpret_cast<long>(data));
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
    case kPlugMsgClickInWindow: {
        auto* click = Required<PlugInClickRecord>(data);
        module->DispatchClick(click->window, click->where, click->modifiers, click->when);
        return noErr;
    }
    case kPlugMsgAdjustCursor: {
        auto* click = Required<PlugInClickRecord>(data);
        module->AdjustCursor(click->window, click->where, click->modifiers);
        return noErr;
    }
    case kPlugMsgKeyEvent: {
        auto* key = Required<PlugInKeyRecord>(data);
        module->HandleKeyEvent(key->window, char(key->key), key->modifiers);
        return noErr;
    }
    case kPlugMsgGetDataRect:
        module->GetDataRect(nullptr, Required<Rect>(data));
        return noErr;
    case kPlugMsgAppStartingUp:
        module->AppStartingUp();
        return noErr;
    case kPlugMsgAddFileTypes:
        module->AddFileTypes();
        return noErr;
    case kPlugMsgOpenFile:
        return module->OpenMacFile(*Required<MFileSpec>(data));
    case kPlugMsgGetPrefDescriptor:
    case kPlugMsgEnterPrefs:
    case kPlugMsgExitPrefs:
    case kPlugMsgPrefClick:
        return DispatchPrefs(message, module, data);
    case kPlugMsgInitPrefs: {
        // The slot is checked before the module is asked: an assignment runs its right side first.
        Handle* slot = Required<Handle>(data);
        *slot = module->InitPrefs();
        return noErr;
    }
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
        *Required<CModule*>(data) = module;
        return noErr;
    case kPlugMsgGetBuildDate:
        *Required<long>(data) = PlugInBuildDate();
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
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (...) {
        return memFullErr;
    }
}
