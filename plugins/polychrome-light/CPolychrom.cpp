/*
 * Keeps the list of monochromators and derives the palette's panes, the device menus and the idle
 * calls from it. At start-up a broadcast invites the plug-ins; devices come in through
 * DispatchPlugMessage and AddDevice, and ConstructInterface then makes the panes. At closing the
 * list is emptied before the plug-ins are told to delete their devices. The menu methods share one
 * numbering, in which device n is item n + 2.
 */
#include "CPolychrom.h"

#include "CPolychromPalette.h"
#include "MGetPolychromeWavelengthAutoTask.h"
#include "MPolychromeState.h"
#include "MPolychromeStateStrategy.h"
#include "app/CSessionLog.h"
#include "controls/CPaletteDock.h"
#include "controls/CValidatedText.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/entry/PlugInEntry.h"
#include "toolbox/events/Threads.h"
#include "toolbox/ui/Controls.h"

#include <memory>

CPolychrom* gPolychrom = nullptr;

namespace {

enum : short { kPaletteTitleText = 1, kDeviceFoundText = 2 };
enum : short { kInfoLevel = 1024 };
enum : short { kCallbackGetFreePaletteDock = 12 };

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CPolychrom(plugIn);
}

CPolychrom::CPolychrom(CPlugIn* plugIn)
    : CAutoModule(plugIn)
    , itsDevices(new CPtrArray<CPolychromDevice>(3))
{
    gPolychrom = this;
    itsRegistry.RegisterClass(CBetterString("CValidatedText"), _TCLNewCValidatedText);
    _TCLForceReferenceMPolychromeState();
}

CPolychrom::~CPolychrom()
{
    delete itsDevices;
    // A manager built later has put itself here, and its pointer must survive the end of this one.
    if (gPolychrom == this)
        gPolychrom = nullptr;
}

CBetterString CPolychrom::Text(short listOffset, short index)
{
    CPlugLoader own(this);
    try {
        return CBetterString(short(GetResBase() + listOffset), index);
    } catch (const CException&) {
        return CBetterString();
    }
}

CBetterString CPolychrom::DeviceName(CPolychromDevice* device)
{
    CBetterString name;
    if (device)
        device->GetDeviceName(name);
    return name;
}

void CPolychrom::AppStartingUp()
{
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kMonochromatorMsgRegisterAll, nullptr);
    // This comes after the invitation, because panes are made from the list as it stands:
    // AddDevice itself makes none.
    ConstructInterface();
}

CPaletteDock* CPolychrom::GetNewDock()
{
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    // The host hands the dock back as a number in a long, which is turned into a pointer only
    // after the call succeeded.
    return reinterpret_cast<CPaletteDock*>(dock);
}

void CPolychrom::ConstructInterface()
{
    if (!itsPalette) {
        CPaletteDock* dock = GetNewDock();
        if (!dock)
            Failure(memFullErr, 0);
        // The palette has an owner here until the dock has accepted it. If AddPalette raises, the
        // palette is deleted and itsPalette stays null, so a later call starts again.
        auto palette = std::make_unique<CPolychromPalette>(dock, this);
        dock->AddPalette(palette.get());
        itsPalette = palette.release();
        itsPalette->MakeAvailableToUser(true);
    }
    // The list counts from 1. The pane index is a member and runs on from call to call, so no
    // number is given twice.
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n)
        itsPalette->CreateMonochromatorPane(itsDevices->NthItem(n), itsNextPaneIndex++);
}

void CPolychrom::AddDevice(CPolychromDevice* device)
{
    // A null device or one already listed is passed over without an error, so a repeated
    // registration adds neither a second entry nor a second saved state.
    if (!device || itsDevices->Includes(device))
        return;
    itsDevices->Add(device);
    ReportDeviceToLog(device);
    QX_ASSERT(MStateSaverManager::sStateSaver);
    auto strategy = std::make_unique<MPolychromeStateStrategy>(device);
    MStateSaverManager::sStateSaver->RegisterStrategy(strategy.get());
    // Ownership is given up only after the registration went through; if that raises, the strategy
    // is deleted here.
    strategy.release();
}

void CPolychrom::ReportDeviceToLog(CPolychromDevice* device)
{
    if (!gSessionLog)
        return;
    CBetterString name = DeviceName(device);
    if (name.length() == 0)
        name = "Untilted";
    CBetterString line = Text(kModuleTexts, kDeviceFoundText);
    line.Replace(CBetterString("%1"), name);
    gSessionLog->AddMessage(line, kInfoLevel);
}

void CPolychrom::Idle()
{
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        try {
            itsDevices->NthItem(n)->Idle();
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (const CException&) {
            // One device that fails leaves the others their idle time.
        }
    }
}

// The devices go with their plug-ins: neither idle time nor a task may reach them from the moment the plug-ins
// are told to delete them.
void CPolychrom::Closing()
{
    itsDevices->Empty();
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kMonochromatorMsgDeleteAll, nullptr);
}

short CPolychrom::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kAutoMsgRegisterTasks:
        RegisterAutomatorTasks();
        return noErr;
    case kMonochromatorMsgRegister:
        try {
            AddDevice(static_cast<CPolychromDevice*>(data));
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (const CException&) {
            // A device that could not be taken on is left out; the others go on.
        }
        // The sender gets noErr even when the device was refused, so this answer does not tell it
        // whether the device is listed.
        return noErr;
    case kPlugMsgAboutToClose:
        Closing();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CPolychrom::BuildDeviceMenu(MenuRef menu)
{
    if (!menu)
        return;
    // Deleting from the end keeps the numbers of the items still to be deleted unchanged.
    for (short item = short(CountMenuItems(menu)); item > 2; --item)
        DeleteMenuItem(menu, item);
    // AppendMenu reads the bracket as a sign to disable the item. The device's name is set
    // afterwards with SetMenuItemText, which takes such characters literally, and the item is then
    // enabled.
    const unsigned char placeholder[] = "\010unknown(";
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        AppendMenu(menu, placeholder);
        const short item = short(CountMenuItems(menu));
        Str255 name;
        DeviceName(itsDevices->NthItem(n)).GetPStr(name);
        SetMenuItemText(menu, item, name);
        EnableMenuItem(menu, item);
    }
    // A count of 2 means that no device was added.
    if (CountMenuItems(menu) == 2)
        DeleteMenuItem(menu, 2);
}

void CPolychrom::BuildDeviceMenu(DialogRef dialog, short item)
{
    ControlRef control = nullptr;
    if (!dialog || GetDialogItemAsControl(dialog, item, &control) != noErr || !control)
        return;
    MenuRef menu = GetControlPopupMenuHandle(control);
    if (!menu)
        return;
    BuildDeviceMenu(menu);
    // The pop-up's maximum follows the new number of items, as the control's value is an item
    // number and has to be able to reach the last device.
    SetControlMaximum(control, SInt16(CountMenuItems(menu)));
}

short CPolychrom::FindMenuItemForDevice(CPolychromDevice* device)
{
    const long offset = itsDevices->Offset(device);
    // Offsets count from 0 and menu items for devices from 3: the first device gives 0 + 3 = 3,
    // and an unlisted one, with a negative offset, gives 0.
    return offset < 0 ? short(0) : short(offset + kFirstDeviceItem);
}

CPolychromDevice* CPolychrom::FindNthDevice(long item)
{
    if (item == 1)
        item = kFirstDeviceItem;
    // With two devices, items 3 and 4 lead to devices 1 and 2. Item 5 would be device 3 and gives
    // null, as does item 2.
    if (item < kFirstDeviceItem || item - 2 > itsDevices->GetNumItems())
        return nullptr;
    return itsDevices->NthItem(item - 2);
}

CPolychromDevice* CPolychrom::FindDevice(const CBetterString& name)
{
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CPolychromDevice* device = itsDevices->NthItem(n);
        if (DeviceName(device).View() == name.View())
            return device;
    }
    return nullptr;
}

void CPolychrom::RegisterAutomatorTasks()
{
    MAutomatorTask::RegisterTask(new MGetPolychromeWavelengthAutoTask);
}
