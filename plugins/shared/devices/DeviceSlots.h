#pragma once

// The slots in which a device plug-in's module holds the devices it made: emptied by deleting what they hold.

namespace device_slots {

template <class Slot> void DeleteSlot(Slot*& slot)
{
    delete slot;
    slot = nullptr;
}

template <class Table> void DeleteTable(Table& table)
{
    for (auto& slot : table)
        DeleteSlot(slot);
}

// The devices held let go of their serial queues.
template <class Table> void FinishTable(Table& table)
{
    for (auto* device : table) {
        if (device)
            device->FinishSerialComms();
    }
}

// The status checkers let go of their queues and are deleted.
template <class Table> void FinishAndDeleteTable(Table& table)
{
    for (auto& slot : table) {
        if (!slot)
            continue;
        slot->FinishSerialComms();
        DeleteSlot(slot);
    }
}

} // namespace device_slots
