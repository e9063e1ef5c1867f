/*
 * Turns a panel event into a plug-in message: it finds the plug-in's ID, checks that it has
 * preferences, and returns its answer.
 */
#include "plugin-host/PlugInPrefsHandler.h"

#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"

AddPrefHandlerProc gAddPrefHandler = nullptr;

short PlugInPrefsHandler(DialogRef, short, short action, Handle prefs, void* panel)
{
    // Indexed by action, so the order must follow the kPrefAction values: action 2, a click, gives
    // message 30.
    static const short kMessages[] = { kPlugMsgGetPrefDescriptor, kPlugMsgEnterPrefs, kPlugMsgPrefClick,
        kPlugMsgExitPrefs, kPlugMsgInitPrefs, kPlugMsgPrefsUpdated };
    CPlugInManager* manager = ApplicationPlugInManager();
    if (!manager || action < kPrefActionDescribe || action > kPrefActionUpdated)
        return paramErr;
    short id = 0;
    // For this action prefs is no handle: its low 16 bits carry the plug-in ID.
    if (action == kPrefActionInit)
        id = short(reinterpret_cast<long>(prefs) & 0xFFFF);
    else if (panel)
        id = static_cast<PrefPanelRecord*>(panel)->plugInID;
    CPlugIn* plugIn = manager->GetPlugInID(id);
    if (!plugIn || !(plugIn->GetCapabilities() & kPlugCapPrefs))
        return paramErr;
    // An update passes the preference handle on; the other actions pass the panel.
    void* data = action == kPrefActionUpdated ? static_cast<void*>(prefs) : panel;
    return plugIn->CallPlugIn(kMessages[action], data);
}
