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

} // namespace device_slots
