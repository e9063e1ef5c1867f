#pragma once

// The device managers that device plug-ins hand their devices to: each is a plug-in module of its own signature
// that broadcasts "register all" when it starts and "delete all" when the program quits, and takes one device at a
// time with its register message. Devices belong to the plug-in that made them; a manager keeps pointers.

#include "toolbox/base/MacTypes.h"
#include "toolbox/storage/MacMemory.h"

enum : OSType {
    kMicroscopeManager = 'micr',
    kFocusDriveManager = 'focu',
    kMonochromatorManager = 'MONO',
    kXYStageManager = 'nxys',
    kMicrofocusManager = 'mFCS'
};

enum : short {
    kMicroscopeMsgRegisterAll = 8000,
    kMicroscopeMsgDeleteAll = 8001,
    kMicroscopeMsgRegister = 8002,
    kMicroscopeMsgGetCurrent = 8003,
    kFocusMsgRegisterAll = 9000,
    kFocusMsgDeleteAll = 9001,
    kFocusMsgRegister = 9002,
    kMonochromatorMsgRegisterAll = 10400,
    kMonochromatorMsgDeleteAll = 10401,
    kMonochromatorMsgRegister = 10402,
    kStageMsgRegisterAll = 11701,
    kStageMsgDeleteAll = 11702,
    kStageMsgRegister = 11703,
    kStageMsgCalibrationStarting = 11704,
    kStageMsgCalibrationFinished = 11705,
    kMicrofocusMsgRegisterAll = 15000,
    kMicrofocusMsgDeleteAll = 15001,
    kMicrofocusMsgRegister = 15002
};

// Hands a device to the manager with that signature: its answer (0 when it took the device), or 0 when no such
// manager is loaded.
short RegisterWithDeviceManager(OSType manager, short message, void* device);

// A preference record a manager read, disposed of when it goes.
class ManagerRecord {
public:
    explicit ManagerRecord(Handle record)
        : itsRecord(record)
    {
    }
    ~ManagerRecord()
    {
        if (itsRecord)
            DisposeHandle(itsRecord);
    }
    ManagerRecord(const ManagerRecord&) = delete;
    ManagerRecord& operator=(const ManagerRecord&) = delete;
    Handle Get() const { return itsRecord; }

private:
    Handle itsRecord;
};

// Writes a record a manager made into the user's preferences (a null record writes nothing); the preferences
// keep it, or it is disposed of when the file cannot be opened.
void StoreManagerRecord(OSType type, SInt16 id, Handle record);
// StoreManagerRecord, unless the preferences already answer a record of the same bytes for the type and id (the
// record is then disposed of): writing it again would replace the preferences file all the same, with two flushes
// to the disk that cost more than a stand's discovery of its settings.
void StoreChangedManagerRecord(OSType type, SInt16 id, Handle record);
