#pragma once

// The serial server's owner of all ports and queues. It makes a queue the first time a device identity (signature
// and index) registers, keeps each device's port and line settings from run to run in the 'serl' record, and
// serves the serial page of the preferences, where the user gives each device a port. A port serves at most one
// queue: two queue threads never share a descriptor. Exactly one manager exists.

#include "foundation/CBetterString.h"
#include "shared/serial/CSerialPortConfig.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

#include <vector>

class CSerialCommandQueue;
class CSerialPort;
class CSerialPreferencePage;

class CSerialPortManager {
public:
    CSerialPortManager();
    // Deletes the queues (each lets its port go), then the ports.
    virtual ~CSerialPortManager();
    CSerialPortManager(const CSerialPortManager&) = delete;
    CSerialPortManager& operator=(const CSerialPortManager&) = delete;

    virtual void FindPorts() = 0;
    virtual Handle InitPrefs();
    virtual void EnterPrefs(DialogRef dialog, short itemBase, Handle prefs);
    virtual void DoPrefClick(DialogRef dialog, short itemBase, short item);
    virtual void ExitPrefs(DialogRef dialog, short itemBase, Handle prefs);
    virtual void PrefsUpdated(Handle prefs);

    // The queue of the identity, made with the configuration when it is new; renamed otherwise. Either way a
    // device now uses it, so its port is opened; a failure to open is raised after the queue was made.
    CSerialCommandQueue* CreateQueue(
        OSType signature, SInt32 index, const CSerialPortConfig& config, const CBetterString& name);
    CSerialCommandQueue* FindQueue(OSType signature, SInt32 index) const;
    CSerialPort* GetPortByName(const CBetterString& name) const;
    // 1 for none or a port not in the list, n + 2 for the n-th port.
    short PortToMenuIndex(CSerialPort* port) const;
    MenuRef BuildPortsMenu();
    void SavePrefs();
    void RestorePrefs();

    // Takes the port into the list; the manager owns it.
    void AddPort(CSerialPort* port);
    const std::vector<CSerialPort*>& GetPorts() const { return itsPorts; }
    const std::vector<CSerialCommandQueue*>& GetQueues() const { return itsQueues; }
    bool GetShowAll() const { return itsShowAll; }
    void SetShowAll(bool showAll) { itsShowAll = showAll; }

    // Attaches the queue to the port unless another queue holds it; then it logs the refusal and attaches none.
    void AssignPort(CSerialCommandQueue* queue, CSerialPort* port);
    // The queue other than this one attached to the port, or null.
    CSerialCommandQueue* HolderOf(const CSerialPort* port, const CSerialCommandQueue* except) const;

    // The preference page's working copy, one row per listed queue (all, or those whose device registered now).
    std::vector<CSerialCommandQueue*> ListedQueues() const;
    void BeginChoices();
    // Gives the row the port; a row that had it loses it, so a port is chosen for at most one row.
    void ChoosePort(size_t row, CSerialPort* port);
    CSerialPort* ChosenPort(size_t row) const { return itsChosenPorts.at(row); }
    CSerialPortConfig& ChosenConfig(size_t row) { return itsChosenConfigs.at(row); }
    void EndChoices();
    // The line-settings dialog on the queue's chosen settings; true when the user accepted it, the settings then
    // changed. They reach the queue only when the preferences are accepted.
    bool SetPortParamsDialog(
        const CSerialCommandQueue& queue, const CSerialPort& port, CSerialPortConfig& config);
    bool HasChoices() const { return !itsChosenPorts.empty(); }
    // Applies the choices of the page: ports first, then settings; then saves.
    void ApplyChoices();

    static CSerialPortManager* sSerialPortManager;

private:
    std::vector<CSerialPort*> itsPorts;
    std::vector<CSerialCommandQueue*> itsQueues;
    bool itsShowAll = true;
    MenuRef itsPortsMenu = nullptr;
    std::vector<CSerialPort*> itsChosenPorts;
    std::vector<CSerialPortConfig> itsChosenConfigs;
    CSerialPreferencePage* itsPage = nullptr;
};
