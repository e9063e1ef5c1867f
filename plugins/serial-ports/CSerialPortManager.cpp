/*
 * Ties device queues to serial ports, both in a saved record and through a preferences page that
 * edits a working copy. Ports have to be added before RestorePrefs runs, because saved entries
 * name their port and the name is looked up in the port list. Devices that register later through
 * CreateQueue then find their restored queue by identity. The page's edits go into two row-indexed
 * vectors, and only PrefsUpdated carries them to the queues, by way of ApplyChoices, which ends by
 * saving. Each path that attaches a port first asks HolderOf, which keeps a port with one queue.
 */
#include "CSerialPortManager.h"

#include "CSerialCommandQueue.h"
#include "CSerialPreferencePage.h"
#include "CSerialSettingsDialog.h"
#include "SerialPrefsRecord.h"
#include "SerialServerGlobals.h"
#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "toolbox/base/TextUtils.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ResType kSerialPrefsType = 'serl';
constexpr short kPortsMenuID = -12345;
constexpr short kNoPortTextsList = 12501;

std::string Text(const CBetterString& text)
{
    return std::string(text.View());
}

CBetterString FromText(const std::string& text)
{
    CBetterString result;
    result.SetFromPtr(text.data(), long(text.size()));
    return result;
}

} // namespace

CSerialPortManager* CSerialPortManager::sSerialPortManager = nullptr;

CSerialPortManager::CSerialPortManager()
{
    QX_ASSERT(sSerialPortManager == NULL);
    sSerialPortManager = this;
}

// The page goes first and the ports last: a queue lets go of its port while it is being deleted,
// so the port object must still exist then.
CSerialPortManager::~CSerialPortManager()
{
    delete itsPage;
    itsPage = nullptr;
    for (CSerialCommandQueue* queue : itsQueues)
        delete queue;
    itsQueues.clear();
    for (CSerialPort* port : itsPorts)
        delete port;
    itsPorts.clear();
    if (itsPortsMenu)
        DisposeMenu(itsPortsMenu);
    if (sSerialPortManager == this)
        sSerialPortManager = nullptr;
}

void CSerialPortManager::AddPort(CSerialPort* port)
{
    itsPorts.push_back(port);
}

// CreateQueue and RestorePrefs both ask here before making a queue, which keeps each signature and
// index pair unique in the list.
CSerialCommandQueue* CSerialPortManager::FindQueue(OSType signature, SInt32 index) const
{
    for (CSerialCommandQueue* queue : itsQueues) {
        if (queue->GetSignature() == signature && queue->GetIndex() == index)
            return queue;
    }
    return nullptr;
}

CSerialCommandQueue* CSerialPortManager::HolderOf(const CSerialPort* port, const CSerialCommandQueue* except) const
{
    // Many queues can be without a port at once. Without this test a null port would match one of
    // them, and that queue would pass for a holder.
    if (!port)
        return nullptr;
    for (CSerialCommandQueue* queue : itsQueues) {
        if (queue != except && queue->GetPort() == port)
            return queue;
    }
    return nullptr;
}

void CSerialPortManager::AssignPort(CSerialCommandQueue* queue, CSerialPort* port)
{
    if (CSerialCommandQueue* holder = HolderOf(port, queue)) {
        CBetterString text = SerialServerText(kPortTakenText);
        text.Replace("^2", port->GetName());
        text.Replace("^3", holder->GetName());
        text.Replace("^1", queue->GetName());
        if (gSessionLog)
            gSessionLog->AddMessage(text, CSessionLog::kWarningLevel);
        // The refused queue is still attached below, but to null, so it ends without a port while
        // the holder keeps its own.
        port = nullptr;
    }
    queue->AttachToPort(port);
}

// For a known identity the configuration passed in is ignored and only the name is renewed, so
// line settings restored or chosen earlier survive the device's registration. The queue enters the
// list before SetHasClients, which may raise when the port does not open; the manager owns the
// queue by then.
CSerialCommandQueue* CSerialPortManager::CreateQueue(
    OSType signature, SInt32 index, const CSerialPortConfig& config, const CBetterString& name)
{
    CSerialCommandQueue* queue = FindQueue(signature, index);
    if (queue) {
        queue->SetName(name);
    } else {
        queue = new CSerialCommandQueue(signature, index, config, name);
        itsQueues.push_back(queue);
    }
    // A port that another queue holds is not shared: this device is left without one.
    if (queue->GetPort() && HolderOf(queue->GetPort(), queue))
        AssignPort(queue, queue->GetPort());
    queue->SetHasClients();
    return queue;
}

CSerialPort* CSerialPortManager::GetPortByName(const CBetterString& name) const
{
    for (CSerialPort* port : itsPorts) {
        if (port->GetName() == name)
            return port;
    }
    return nullptr;
}

short CSerialPortManager::PortToMenuIndex(CSerialPort* port) const
{
    auto found = std::find(itsPorts.begin(), itsPorts.end(), port);
    if (!port || found == itsPorts.end())
        return 1;
    // Item 1 is the "no port" text and item 2 the separator, so the first port, at offset 0, is
    // item 3 and the second is item 4.
    return short(found - itsPorts.begin() + 3);
}

MenuRef CSerialPortManager::BuildPortsMenu()
{
    // The menu is built once and kept, so it shows the ports that were in the list at the first
    // call.
    if (itsPortsMenu)
        return itsPortsMenu;
    Str255 title;
    CopyCStringToPascal("Ports", title);
    MenuRef menu = NewMenu(kPortsMenuID, title);
    FailIfNull(menu);
    // AppendMenu gives some characters a special meaning, while SetMenuItemText takes the text
    // literally. Each item is therefore appended as a blank and named afterwards, so a port name
    // appears unchanged.
    auto addItem = [menu](const CBetterString& text) {
        Str255 item;
        CopyCStringToPascal(" ", item);
        AppendMenu(menu, item);
        Str255 name;
        CopyCStringToPascal(text, name);
        SetMenuItemText(menu, CountMenuItems(menu), name);
    };
    addItem(CBetterString(kNoPortTextsList, 1));
    if (!itsPorts.empty()) {
        Str255 separator;
        CopyCStringToPascal("-", separator);
        AppendMenu(menu, separator);
        for (CSerialPort* port : itsPorts)
            addItem(port->GetName());
    }
    itsPortsMenu = menu;
    return menu;
}

void CSerialPortManager::SavePrefs()
{
    SerialPrefsRecord record;
    record.showAll = itsShowAll;
    // This goes through every queue, not just the listed ones, so a device that has not registered
    // in this run keeps its port and settings in the record.
    for (CSerialCommandQueue* queue : itsQueues) {
        record.entries.push_back({ queue->GetSignature(), queue->GetIndex(), Text(queue->GetName()),
            queue->GetPortConfig(), Text(queue->GetPortName()) });
    }
    std::vector<UInt8> bytes = record.Encode();
    Handle data = NewHandle(Size(bytes.size()));
    FailIfNull(data);
    std::memcpy(*data, bytes.data(), bytes.size());
    SInt32 error = UpdateOrAddPrefResource(kSerialPrefsType, gRB, data, kMachinePrefLevel);
    if (error != 0) {
        // Failure does not return, so the handle has to be disposed of first.
        DisposeHandle(data);
        Failure(error, 0);
    }
}

// With no record, or one that cannot be decoded, the queues and the show-all setting stay as they
// are.
void CSerialPortManager::RestorePrefs()
{
    Handle data = GetPrefResource(kSerialPrefsType, gRB, kMachinePrefLevel);
    if (!data)
        return;
    ScopeGuard dispose([data] { DisposeHandle(data); });
    std::optional<SerialPrefsRecord> record
        = SerialPrefsRecord::Decode(reinterpret_cast<const UInt8*>(*data), size_t(GetHandleSize(data)));
    if (!record) {
        if (gSessionLog)
            gSessionLog->AddMessage(SerialServerText(kDamagedPrefsText), CSessionLog::kWarningLevel);
        return;
    }
    itsShowAll = record->showAll;
    for (const SerialPrefsEntry& entry : record->entries) {
        // An identity that already has a queue keeps it; of two entries with the same identity,
        // the first wins.
        if (FindQueue(entry.signature, entry.index))
            continue;
        auto* queue = new CSerialCommandQueue(entry.signature, entry.index, entry.config, FromText(entry.name));
        itsQueues.push_back(queue);
        // A name that matches no port gives null, and the queue is kept without a port. If two
        // entries name the same port, the earlier one gets it.
        AssignPort(queue, GetPortByName(FromText(entry.portName)));
    }
}

// The handle is empty because the settings travel in the 'serl' record; the page methods here
// ignore the handle they are given.
Handle CSerialPortManager::InitPrefs()
{
    return NewHandle(0);
}

std::vector<CSerialCommandQueue*> CSerialPortManager::ListedQueues() const
{
    std::vector<CSerialCommandQueue*> listed;
    for (CSerialCommandQueue* queue : itsQueues) {
        if (itsShowAll || queue->HasClients())
            listed.push_back(queue);
    }
    return listed;
}

// Row n of both vectors stands for the n-th queue of ListedQueues, so the rows hold good only as
// long as that list stays the same.
void CSerialPortManager::BeginChoices()
{
    EndChoices();
    for (CSerialCommandQueue* queue : ListedQueues()) {
        itsChosenPorts.push_back(queue->GetPort());
        itsChosenConfigs.push_back(queue->GetPortConfig());
    }
}

void CSerialPortManager::EndChoices()
{
    itsChosenPorts.clear();
    itsChosenConfigs.clear();
}

// With rows A, B, none, choosing A for the third row gives none, B, A. Null is not taken from
// other rows, since several devices may go without a port. A row out of range raises at the first
// access, before anything changes.
void CSerialPortManager::ChoosePort(size_t row, CSerialPort* port)
{
    if (itsChosenPorts.at(row) == port)
        return;
    if (port)
        std::replace(itsChosenPorts.begin(), itsChosenPorts.end(), port, static_cast<CSerialPort*>(nullptr));
    itsChosenPorts[row] = port;
}

// If two devices swap ports 1 and 2, the first pass detaches both, and the second attaches each to
// the other's former port.
void CSerialPortManager::ApplyChoices()
{
    std::vector<CSerialCommandQueue*> listed = ListedQueues();
    size_t rows = std::min(listed.size(), itsChosenPorts.size());
    // Ports let go of first, so that a port moving from one device to another is free when it is taken.
    for (size_t row = 0; row < rows; ++row) {
        if (listed[row]->GetPort() != itsChosenPorts[row] && listed[row]->GetPort())
            listed[row]->AttachToPort(nullptr);
    }
    for (size_t row = 0; row < rows; ++row) {
        CSerialPort* chosen = itsChosenPorts[row];
        // Choosing a device's port again opens it again when it is down (an adapter plugged back in).
        if (listed[row]->GetPort() == chosen && !listed[row]->LineDown())
            continue;
        // A device hidden from the page that holds the port gives it up to the user's choice.
        if (CSerialCommandQueue* holder = HolderOf(chosen, listed[row]))
            holder->AttachToPort(nullptr);
        listed[row]->AttachToPort(chosen);
    }
    for (size_t row = 0; row < rows; ++row)
        listed[row]->SetPortConfig(itsChosenConfigs[row]);
    SavePrefs();
}

// The caller's configuration is written only after acceptance; a cancelled dialog leaves it
// untouched and returns false.
bool CSerialPortManager::SetPortParamsDialog(
    const CSerialCommandQueue& queue, const CSerialPort& port, CSerialPortConfig& config)
{
    CSerialSettingsDialog dialog(port.GetName(), queue.GetName(), config, queue.GetDefaultConfig());
    if (!dialog.IsMade())
        Failure(resNotFound, 0);
    dialog.Show();
    for (;;) {
        DialogItemIndex hit = 0;
        QXModalDialog(nullptr, &hit);
        if (hit > 0 && dialog.ItemHit(hit))
            break;
    }
    if (!dialog.Accepted())
        return false;
    config = dialog.GetResult();
    return true;
}

void CSerialPortManager::EnterPrefs(DialogRef dialog, short itemBase, Handle)
{
    if (itsPage && !itsPage->IsIn(dialog))
        itsPage->Forget();
    delete itsPage;
    // Cleared before the new page is made, so that a constructor that raises does not leave a
    // pointer to the deleted page.
    itsPage = nullptr;
    itsPage = new CSerialPreferencePage(*this, dialog, itemBase);
}

void CSerialPortManager::DoPrefClick(DialogRef dialog, short itemBase, short item)
{
    if (item == CSerialPreferencePage::kShowAllItem) {
        // The page is built again for the other list; choices not yet accepted go.
        itsShowAll = !itsShowAll;
        ExitPrefs(dialog, itemBase, nullptr);
        // The old rows belong to the other list and would pair ports with the wrong queues, so
        // they go before the new page is made.
        EndChoices();
        EnterPrefs(dialog, itemBase, nullptr);
        return;
    }
    if (itsPage)
        itsPage->Click(item);
}

// The choices outlive the page: the preferences dialog leaves the page before it tells of the accepted
// preferences.
void CSerialPortManager::ExitPrefs(DialogRef, short, Handle)
{
    delete itsPage;
    itsPage = nullptr;
}

void CSerialPortManager::PrefsUpdated(Handle)
{
    if (!HasChoices())
        return;
    // The choices are dropped even when ApplyChoices raises, for instance because saving failed.
    ScopeGuard forget([this] { EndChoices(); });
    ApplyChoices();
}
