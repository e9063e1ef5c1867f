/*
 * Runs the tasks of an automation that set, read and direct three TTL ports, put out a voltage and
 * read up to eight analogue channels. The settings of a task travel in a handle as a packed
 * record: the setup panels edit it in place, while execution and descriptions read a copy that
 * falls back to defaults. Executing a port task updates the values and directions kept in the
 * module, which outlast the task, and then passes them to the device. A device must first be found
 * by InitTTLCard at start-up; without one the device calls are skipped. Device errors leave as
 * exceptions through Check and Failure.
 */
#include "CTTLTasksAutoModule.h"

#include "shared/devices/CZephra2QuilletDevice.h"
#include "shared/entry/PlugInEntry.h"
#include "shared/entry/TaskPanel.h"
#include "shared/entry/TaskTexts.h"
#include "shared/entry/TaskValues.h"

#include "automation/CParamList.h"
#include "foundation/CException.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugInManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

#include <cctype>
#include <cstring>

namespace {

// Offsets of the port record.
constexpr size_t kValuesAt = 2, kDirectionsAt = 8, kUseAt = 14;
// Offsets of the analogue input record.
constexpr size_t kReadAt = 2, kGainsAt = 10;
constexpr short kChannels = 8;
// Counted from zero, so this is the second output, which the description calls port B.
constexpr UInt32 kAnalogueOutPort = 1;
constexpr double kLowestVolts = 0.0, kHighestVolts = 10.0;
constexpr const char* kLetters = "ABCDEF";
// Maps device ports 0, 1 and 2 to their places in the record and in the values and directions
// arrays. The other ports are stored but not sent to the device.
constexpr size_t kDriven[] = { CTTLTasksAutoModule::kPortB, CTTLTasksAutoModule::kPortC, CTTLTasksAutoModule::kPortD };

// The port record of the task, or the defaults for a missing or short one.
std::array<UInt8, kPortInfoSize> PortRecord(Handle data)
{
    // Six one-byte values start at 2, six directions at 8 and six use flags at 14. A longer handle
    // is accepted and its extra bytes ignored.
    std::array<UInt8, kPortInfoSize> record {};
    if (data && *data && GetHandleSize(data) >= Size(kPortInfoSize)) {
        std::memcpy(record.data(), *data, record.size());
        return record;
    }
    // By default each port is used, is an output and has the value 0, so a set-ports task without
    // a record drives the ports to 0.
    toolbox::StoreBE16(record.data(), 1);
    std::memset(record.data() + kDirectionsAt, 1, CTTLTasksAutoModule::kPortCount);
    std::memset(record.data() + kUseAt, 1, CTTLTasksAutoModule::kPortCount);
    return record;
}

// The same for analogue input: eight one-byte read flags from 2, then eight big-endian 16-bit gain
// items from 10. The defaults read no channel and put each gain at item 1.
std::array<UInt8, kAInTaskInfoSize> AInRecord(Handle data)
{
    std::array<UInt8, kAInTaskInfoSize> record {};
    if (data && *data && GetHandleSize(data) >= Size(kAInTaskInfoSize)) {
        std::memcpy(record.data(), *data, record.size());
        return record;
    }
    toolbox::StoreBE16(record.data(), 1);
    for (short n = 0; n < kChannels; ++n)
        toolbox::StoreBE16(record.data() + kGainsAt + 2 * n, 1);
    return record;
}

// Turns a menu item, counted from 1, into its gain: item 4 gives 10. Items outside the menu, such
// as 0 or 8, give 1.
UInt32 GainOf(UInt16 item)
{
    static const UInt32 gains[] = { 1, 2, 5, 10, 20, 50, 100 };
    return item >= 1 && item <= 7 ? gains[item - 1] : 1;
}

// The panel record of the setup: made with the defaults when missing or short.
UInt8* PanelRecord(taskSetupRec* setup, CTTLTasksAutoModule& module)
{
    const Size size = setup->header[0] == kTTLTaskAnalogueIn ? Size(kAInTaskInfoSize) : Size(kPortInfoSize);
    if (!setup->settings || !*setup->settings || GetHandleSize(setup->settings) < size) {
        // The new record is made before the old one is disposed, so a failed allocation leaves the
        // setup with the handle it had.
        Handle fresh = size == Size(kAInTaskInfoSize) ? module.NewAInTaskInfo() : module.NewPortInfo();
        if (setup->settings)
            DisposeHandle(setup->settings);
        setup->settings = fresh;
    }
    // Points into the handle's own block, so writes through it change the settings directly. It
    // holds only until the handle is resized or disposed.
    return reinterpret_cast<UInt8*>(*setup->settings);
}

// Lowers the first letter only, to join a clause to the text before it. The cast matters because
// tolower is undefined for negative characters.
std::string Lowered(std::string text)
{
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

// A CException from the constructor becomes a null module; other exceptions pass through.
CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    try {
        return new CTTLTasksAutoModule(plugIn);
    } catch (const CException&) {
        return nullptr;
    }
}

// Looks for no device yet; AppStartingUp does that.
CTTLTasksAutoModule::CTTLTasksAutoModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    directions.fill(CZephra2Device::kOutput);
}

CTTLTasksAutoModule::~CTTLTasksAutoModule()
{
    DropDevice();
}

// Deletes the device only if this module made it, since a lent one belongs to its lender. Clearing
// both fields makes a second call harmless.
void CTTLTasksAutoModule::DropDevice()
{
    if (ownsDevice)
        delete device;
    device = nullptr;
    ownsDevice = false;
}

void CTTLTasksAutoModule::Check(long result)
{
    if (result != 0)
        Failure(result, 0);
}

Handle CTTLTasksAutoModule::NewPortInfo()
{
    Handle data = NewHandleClear(kPortInfoSize);
    FailIfNull(data);
    // Asking for the record of no handle yields the defaults, so they are defined in one place.
    // The caller owns the new handle.
    const auto record = PortRecord(nullptr);
    std::memcpy(*data, record.data(), record.size());
    return data;
}

Handle CTTLTasksAutoModule::NewAInTaskInfo()
{
    Handle data = NewHandleClear(kAInTaskInfoSize);
    FailIfNull(data);
    const auto record = AInRecord(nullptr);
    std::memcpy(*data, record.data(), record.size());
    return data;
}

void CTTLTasksAutoModule::AppStartingUp()
{
    InitTTLCard();
}

// Null when the device cannot be constructed, which InitTTLCard reports as kErrNoTTLDevice.
std::unique_ptr<CZephra2Device> CTTLTasksAutoModule::MakeOwnDevice()
{
    try {
        return std::make_unique<CZephra2QuilletDevice>();
    } catch (const CException&) {
        return nullptr;
    }
}

// Offers the slot to the other modules through the plug-in manager. It stays null if none fills it
// or there is no manager.
void CTTLTasksAutoModule::AskForDevice(CZephra2Device** slot)
{
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kTTLMsgGetIODevice, slot);
}

void CTTLTasksAutoModule::InitTTLCard()
{
    // Lets the function run again without leaking a device made earlier.
    DropDevice();
    CZephra2Device* lent = nullptr;
    AskForDevice(&lent);
    // A lent device is preferred. Only when there is none does the module make its own and mark it
    // for DropDevice to delete.
    if (lent)
        device = lent;
    else if (std::unique_ptr<CZephra2Device> own = MakeOwnDevice()) {
        device = own.release();
        ownsDevice = true;
    }
    if (!device)
        Failure(kErrNoTTLDevice, 0);
    Check(device->ResetPorts());
    // Directions come before values, because SetPortOutputs passes over ports that are not
    // outputs.
    directions.fill(CZephra2Device::kOutput);
    SetPortDirections();
    ClearPorts();
}

// Clears the stored values of all ports, but only those that are outputs are written to the
// device.
void CTTLTasksAutoModule::ClearPorts()
{
    values.fill(0);
    SetPortOutputs();
}

void CTTLTasksAutoModule::SetPortOutputs()
{
    if (!device)
        return;
    for (UInt32 port = 0; port < 3; ++port) {
        const size_t index = kDriven[port];
        if (directions[index] != CZephra2Device::kOutput)
            continue;
        // A device with too few ports fails here instead of being called with a bad number. Ports
        // earlier in the loop have been written by then.
        if (port >= device->GetTTLPortCount())
            Failure(paramErr, 0);
        Check(device->WriteTTLPort(port, values[index]));
    }
}

// Reads the three ports whatever their direction and overwrites the stored values. A later
// SetPortOutputs therefore sends what was read here to an output port that its task leaves
// unchanged.
void CTTLTasksAutoModule::GetPortInputs()
{
    if (!device)
        return;
    for (UInt32 port = 0; port < 3; ++port) {
        if (port >= device->GetTTLPortCount())
            Failure(paramErr, 0);
        values[kDriven[port]] = device->ReadTTLPort(port);
    }
}

void CTTLTasksAutoModule::SetPortDirections()
{
    if (!device)
        return;
    for (UInt32 port = 0; port < 3; ++port) {
        if (port >= device->GetTTLPortCount())
            Failure(paramErr, 0);
        // Any nonzero entry counts as an output.
        const auto direction = directions[kDriven[port]] ? CZephra2Device::kOutput : CZephra2Device::kInput;
        Check(device->SetTTLDirection(port, direction));
    }
}

void CTTLTasksAutoModule::AutoPrepareFunction(taskExecuteRec*)
{
    // Takes effect once until AutoCleanUpFunction clears the flag. It turns the ports back to
    // outputs, so directions set in an earlier run do not carry over; the values are not written.
    // The flag is set last, so a failure is tried again at the next call.
    if (prepared)
        return;
    directions.fill(CZephra2Device::kOutput);
    SetPortDirections();
    prepared = true;
}

void CTTLTasksAutoModule::AutoCleanUpFunction(taskExecuteRec*)
{
    prepared = false;
}

void CTTLTasksAutoModule::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    switch (task->taskNumber) {
    case kTTLTaskSetPorts:
        return DoSetPortFunc(task);
    case kTTLTaskGetPorts:
        return DoGetPortFunc(task);
    case kTTLTaskVarPorts:
        return DoVarPortFunc(task);
    case kTTLTaskClearPorts:
        return ClearPorts();
    case kTTLTaskDirections:
        return DoIOFunc(task);
    case kTTLTaskAnalogueOut:
        return DoAnalogueOutFunc(task);
    case kTTLTaskAnalogueIn:
        return DoAnalogueInFunc(task);
    // An unknown task number does nothing.
    default:
        return;
    }
}

void CTTLTasksAutoModule::DoSetPortFunc(taskExecuteRec* task)
{
    const auto record = PortRecord(task->settings);
    // Unused ports keep their last value, yet SetPortOutputs writes them again along with the
    // changed ones.
    for (size_t port = 0; port < kPortCount; ++port)
        if (record[kUseAt + port])
            values[port] = record[kValuesAt + port];
    SetPortOutputs();
}

void CTTLTasksAutoModule::DoGetPortFunc(taskExecuteRec* task)
{
    const auto record = PortRecord(task->settings);
    GetPortInputs();
    // Parameter n + 1 names the variable for device port n. Ports without a variable or not marked
    // for use are read but not reported.
    for (short n = 0; n < 3; ++n)
        if (CVariable* variable = TaskParameter(task, short(n + 1)); variable && record[kUseAt + kDriven[n]])
            *variable = double(values[kDriven[n]]);
}

void CTTLTasksAutoModule::DoVarPortFunc(taskExecuteRec* task)
{
    const auto record = PortRecord(task->settings);
    // Only the low eight bits of the variable reach the port: 300 becomes 44 and -1 becomes 255.
    for (short n = 0; n < 3; ++n)
        if (CVariable* variable = TaskParameter(task, short(n + 1)); variable && record[kUseAt + kDriven[n]])
            values[kDriven[n]] = UInt8(SaturatedInteger<SInt64>(variable->GetAsDouble()) & 0xFF);
    SetPortOutputs();
}

void CTTLTasksAutoModule::DoIOFunc(taskExecuteRec* task)
{
    const auto record = PortRecord(task->settings);
    // The use flags play no part here. Only directions are sent, so a port turned back to output
    // gets its stored value at the next SetPortOutputs.
    for (size_t port = 0; port < kPortCount; ++port)
        directions[port] = record[kDirectionsAt + port] ? CZephra2Device::kOutput : CZephra2Device::kInput;
    SetPortDirections();
}

void CTTLTasksAutoModule::DoAnalogueOutFunc(taskExecuteRec* task)
{
    CVariable* volts = TaskParameter(task, 1);
    if (!device || !volts)
        return;
    const double value = volts->GetAsDouble();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. 0 and
    // 10 themselves are allowed.
    if (!(value >= kLowestVolts && value <= kHighestVolts))
        Failure(kErrVoltageOutOfRange, 0);
    if (kAnalogueOutPort >= device->GetDACPortCount())
        Failure(paramErr, 0);
    Check(device->WriteDAC(kAnalogueOutPort, value));
}

void CTTLTasksAutoModule::DoAnalogueInFunc(taskExecuteRec* task)
{
    if (!device)
        return;
    const auto record = AInRecord(task->settings);
    // Channels and parameters count from 1, device inputs from 0. Channel 3 with gain item 4 has
    // its flag at byte 4 and its gain at byte 14, and reads input 2 with gain 10.
    for (short n = 1; n <= kChannels; ++n) {
        CVariable* variable = TaskParameter(task, n);
        if (!variable || !record[kReadAt + n - 1])
            continue;
        // Checked only for channels that are switched on, so a device with fewer inputs works
        // while the higher channels are off.
        if (UInt32(n - 1) >= device->GetADCPortCount())
            Failure(paramErr, 0);
        *variable = device->ReadADC(UInt32(n - 1), GainOf(toolbox::LoadBE16(record.data() + kGainsAt + 2 * (n - 1))));
    }
}

void CTTLTasksAutoModule::AutoSetupDefaultState(taskSetupRec* setup)
{
    // Tasks that read no record, such as clearing the ports, get a port record too.
    if (setup)
        setup->settings = setup->header[0] == kTTLTaskAnalogueIn ? NewAInTaskInfo() : NewPortInfo();
}

// ---- Panels ----

void CTTLTasksAutoModule::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    switch (setup->header[0]) {
    case kTTLTaskSetPorts:
        return EnterSetPortPanel(setup);
    case kTTLTaskGetPorts:
        return EnterGetPortPanel(setup);
    case kTTLTaskVarPorts:
        return EnterVarPortPanel(setup);
    case kTTLTaskDirections:
        return EnterIOPanel(setup);
    case kTTLTaskAnalogueIn:
        return EnterAInPanel(setup);
    default:
        return;
    }
}

void CTTLTasksAutoModule::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    // Only these two panels have boxes that enable or disable other items.
    if (setup->header[0] == kTTLTaskGetPorts)
        ClickGetPortPanel(setup);
    else if (setup->header[0] == kTTLTaskAnalogueIn)
        ClickAInPanel(setup);
}

void CTTLTasksAutoModule::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    switch (setup->header[0]) {
    case kTTLTaskSetPorts:
        return AcceptSetPortPanel(setup);
    case kTTLTaskGetPorts:
        return AcceptGetPortPanel(setup);
    case kTTLTaskVarPorts:
        return AcceptVarPortPanel(setup);
    case kTTLTaskDirections:
        return AcceptIOPanel(setup);
    case kTTLTaskAnalogueIn:
        return AcceptAInPanel(setup);
    default:
        return;
    }
}

void CTTLTasksAutoModule::AutoExitSetupPanel(taskSetupRec* setup)
{
    // Only the set-ports panel installs user items that must be disposed.
    if (setup && setup->dialog && setup->header[0] == kTTLTaskSetPorts)
        ExitSetPortPanel(setup);
}

void CTTLTasksAutoModule::EnterSetPortPanel(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup, *this);
    for (short n = 0; n < 3; ++n) {
        const UInt8 value = record[kValuesAt + kDriven[n]];
        // Items 1 to 8 are the bits of port B, lowest first, 9 to 16 those of C and 17 to 24 those
        // of D. A value of 5 on port C ticks items 9 and 11.
        for (short bit = 0; bit < 8; ++bit)
            SetPanelValue(setup, short(8 * n + bit + 1), (value >> bit) & 1);
        // Items 31 to 33 mean "don't change", the opposite of the use flag, so the value is
        // inverted here and again on accepting.
        SetPanelValue(setup, short(31 + n), record[kUseAt + kDriven[n]] ? 0 : 1);
        SetUniversalUserItem(setup->dialog, PanelItem(setup, short(34 + n)), FrameGrayRectUserItem);
    }
}

void CTTLTasksAutoModule::AcceptSetPortPanel(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup, *this);
    // Rebuilds each byte from its eight boxes. The record's other ports keep what they had.
    for (short n = 0; n < 3; ++n) {
        UInt8 value = 0;
        for (short bit = 0; bit < 8; ++bit)
            if (PanelValue(setup, short(8 * n + bit + 1)))
                value = UInt8(value | (1 << bit));
        record[kValuesAt + kDriven[n]] = value;
        record[kUseAt + kDriven[n]] = PanelValue(setup, short(31 + n)) ? 0 : 1;
    }
}

void CTTLTasksAutoModule::ExitSetPortPanel(taskSetupRec* setup)
{
    for (short n = 0; n < 3; ++n)
        DisposeUserItem(setup->dialog, PanelItem(setup, short(34 + n)));
}

void CTTLTasksAutoModule::EnterVarPortPanel(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup, *this);
    // Items 8 to 10 are "don't change" boxes as well, so a used port shows an empty box.
    for (short n = 0; n < 3; ++n)
        SetPanelValue(setup, short(8 + n), record[kUseAt + kDriven[n]] ? 0 : 1);
}

void CTTLTasksAutoModule::AcceptVarPortPanel(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup, *this);
    for (short n = 0; n < 3; ++n)
        record[kUseAt + kDriven[n]] = PanelValue(setup, short(8 + n)) ? 0 : 1;
}

void CTTLTasksAutoModule::EnterGetPortPanel(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup, *this);
    // Here the boxes are not inverted: a tick on items 4 to 6 means the port is read.
    for (short n = 0; n < 3; ++n)
        SetPanelValue(setup, short(4 + n), record[kUseAt + kDriven[n]] ? 1 : 0);
    // Brings the parameters into line with the boxes before the first click.
    ClickGetPortPanel(setup);
}

void CTTLTasksAutoModule::ClickGetPortPanel(taskSetupRec* setup)
{
    for (short n = 0; n < 3; ++n)
        EnablePanelParam(setup, short(n + 1), PanelValue(setup, short(4 + n)) != 0);
}

void CTTLTasksAutoModule::AcceptGetPortPanel(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup, *this);
    for (short n = 0; n < 3; ++n)
        record[kUseAt + kDriven[n]] = PanelValue(setup, short(4 + n)) ? 1 : 0;
}

void CTTLTasksAutoModule::EnterIOPanel(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup, *this);
    // A ticked box means input while the record holds nonzero for output, hence the inversion both
    // ways.
    for (short n = 0; n < 3; ++n)
        SetPanelValue(setup, short(1 + n), record[kDirectionsAt + kDriven[n]] ? 0 : 1);
}

void CTTLTasksAutoModule::AcceptIOPanel(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup, *this);
    for (short n = 0; n < 3; ++n)
        record[kDirectionsAt + kDriven[n]] = PanelValue(setup, short(1 + n)) ? 0 : 1;
}

void CTTLTasksAutoModule::EnterAInPanel(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup, *this);
    for (short n = 1; n <= kChannels; ++n) {
        SetPanelValue(setup, n, record[kReadAt + n - 1]);
        // Items 25 to 32 are the gain menus. They take the item number stored in the record, not
        // the gain itself.
        SetPanelValue(setup, short(n + 24), toolbox::LoadBE16(record + kGainsAt + 2 * (n - 1)));
    }
    setup->itemHit = 0;
    ClickAInPanel(setup);
}

void CTTLTasksAutoModule::ClickAInPanel(taskSetupRec* setup)
{
    // Goes over all channels instead of just the one clicked, which lets EnterAInPanel use it to
    // set the first state.
    for (short n = 1; n <= kChannels; ++n) {
        const bool on = PanelValue(setup, n) != 0;
        EnablePanelParam(setup, n, on);
        EnablePanelItem(setup, short(n + 24), on);
    }
}

void CTTLTasksAutoModule::AcceptAInPanel(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup, *this);
    for (short n = 1; n <= kChannels; ++n) {
        record[kReadAt + n - 1] = PanelValue(setup, n) ? 1 : 0;
        // Stores the menu item as a big-endian number; GainOf turns it into a gain when the task
        // runs.
        toolbox::StoreBE16(record + kGainsAt + 2 * (n - 1), UInt16(PanelValue(setup, short(n + 24))));
    }
}

// ---- Descriptions ----

void CTTLTasksAutoModule::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    // A clear-ports task is not listed, so its description is left as it was.
    switch (setup->header[0]) {
    case kTTLTaskSetPorts:
    case kTTLTaskGetPorts:
    case kTTLTaskVarPorts:
    case kTTLTaskDirections:
    case kTTLTaskAnalogueOut:
    case kTTLTaskAnalogueIn:
        *setup->description = CBetterString(Description(setup).c_str());
        return;
    default:
        return;
    }
}

std::string CTTLTasksAutoModule::Description(taskSetupRec* setup) const
{
    const CParamList* params = setup->params;
    // Gives the parameter's text, or "None" when the list, the parameter or its text is missing.
    const auto shown = [&](short id) {
        const CParameter* parameter = params ? params->FindByParamID(id) : nullptr;
        const std::string text = parameter ? std::string(parameter->valueText.View()) : std::string();
        return text.empty() ? std::string("None") : text;
    };
    const auto letter = [](short n) { return std::string(1, kLetters[kDriven[n]]); };
    const long taskNumber = setup->header[0];
    std::string text;
    if (taskNumber == kTTLTaskAnalogueOut)
        return "Set the output voltage on analogue port B to \"" + ParameterText(params, 1, "") + "\" volts";
    if (taskNumber == kTTLTaskAnalogueIn) {
        const auto record = AInRecord(setup->settings);
        // Channels that are off are left out, and the text stays empty if none is on. Later
        // clauses are joined as ", and read channel 3 into ...".
        for (short n = 1; n <= kChannels; ++n) {
            if (!record[kReadAt + n - 1])
                continue;
            const UInt16 gain = toolbox::LoadBE16(record.data() + kGainsAt + 2 * (n - 1));
            // The cast is needed because this method is const while MenuItemText is given a
            // non-const module.
            std::string clause = "Read channel " + std::to_string(n) + " into \"" + shown(n)
                + "\", with gain = " + MenuItemText(const_cast<CTTLTasksAutoModule*>(this), kGainMenu, short(gain));
            text += text.empty() ? clause : ", and " + Lowered(clause);
        }
        return text;
    }
    const auto record = PortRecord(setup->settings);
    if (taskNumber == kTTLTaskSetPorts || taskNumber == kTTLTaskVarPorts) {
        text = "When this task is executed";
        // Names all three ports, used or not, as in "When this task is executed, change port B to
        // 5, don't change port C".
        for (short n = 0; n < 3; ++n) {
            if (!record[kUseAt + kDriven[n]]) {
                text += ", don't change port " + letter(n);
                continue;
            }
            const std::string to = taskNumber == kTTLTaskSetPorts
                ? std::to_string(record[kValuesAt + kDriven[n]])
                : "\"" + ParameterText(params, short(n + 1), "") + "\"";
            text += ", change port " + letter(n) + " to " + to;
        }
        return text;
    }
    // Only reading ports and setting directions get this far. Ports not read, or left as outputs,
    // go unmentioned, so the text may be empty.
    for (short n = 0; n < 3; ++n) {
        std::string clause;
        if (taskNumber == kTTLTaskGetPorts && record[kUseAt + kDriven[n]])
            clause = "Read port " + letter(n) + " into \"" + shown(short(n + 1)) + "\"";
        else if (taskNumber == kTTLTaskDirections && !record[kDirectionsAt + kDriven[n]])
            clause = "Port " + letter(n) + " is an input";
        if (clause.empty())
            continue;
        // Direction clauses after the first start in lower case, while "Read port" keeps its
        // capital.
        text += text.empty() ? clause : ", " + (taskNumber == kTTLTaskDirections ? Lowered(clause) : clause);
    }
    return text;
}
