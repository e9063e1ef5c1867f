/*
 * Carries device records between the module, a map keyed by device id, and one preference record.
 * Saving refreshes the map from the listed devices, then writes the map followed by the global
 * filters; restoring reads the two parts in that order. Records of absent devices live only in the
 * map between reading and writing. RestoreFWDevicePrefs therefore has to run before the first
 * save, or those records would be dropped from the stored preferences.
 */
#include "MFilterwheelDevicePrefsHelper.h"

#include "CFilterwheelAutoModule.h"
#include "CFilterwheelPalette.h"
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/StreamMakers.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>

namespace {

// Lets unique_ptr own a Handle, and unique_ptr does not call the deleter for a null one.
struct HandleDeleter {
    void operator()(Handle h) const { DisposeHandle(h); }
};
using ScopedHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter>;

} // namespace

MFilterwheelDevicePrefsHelper::MFilterwheelDevicePrefsHelper(CFilterwheelAutoModule& module)
    : itsModule(module)
{
}

void MFilterwheelDevicePrefsHelper::SaveFWDevicePrefs()
{
    ScopedHandle record;
    try {
        std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
        FailIfNull(out.get());
        try {
            UpdateFWDevicePrefDataMapFromDevices();
            WriteFWDevicePrefDataMapToStream(*out);
            WriteGlobalFiltersToStream(*out);
            // The position after the last write is the record's length, to which the handle is cut
            // below.
            const long size = out->Position();
            out->Close();
            record.reset(out->GetStreamHandle());
            SetHandleSize(record.get(), size);
            FailIfOSErr(MemError());
        } catch (...) {
            out.release()->DisposeAll();
            throw;
        }
        // The preferences keep the handle, or dispose of it when writing fails; only an unopened file leaves it ours.
        Handle data = record.release();
        if (UpdateOrAddPrefResource(kRecordType, kRecordID, data, kUserPrefLevel) == kPrefFileUnavailable)
            DisposeHandle(data);
    } catch (const toolbox::ThreadDisposal&) {
        // A ThreadDisposal goes on to the caller, whereas a CException ends in this method.
        throw;
    } catch (const CException&) {
        // The record stored before stays.
    }
}

void MFilterwheelDevicePrefsHelper::RestoreFWDevicePrefs()
{
    ScopedHandle record(GetPrefResource(kRecordType, kRecordID, kUserPrefLevel));
    if (!record)
        return;
    try {
        std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(record.get()));
        FailIfNull(in.get());
        try {
            // The map is read completely before any device is changed. Should it fail, the records
            // read so far are still applied, but the global filters are skipped: they follow the
            // map, and the stream no longer stands at their start.
            ReadFWDevicePrefDataMapFromStream(*in);
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (const CException&) {
            itsModule.ReportDamagedPrefs();
            RestoreDevicesFromFWDevicePrefDataMap();
            return;
        }
        RestoreDevicesFromFWDevicePrefDataMap();
        RestoreGlobalFiltersFromStream(*in);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        // What was applied stays applied.
    }
}

void MFilterwheelDevicePrefsHelper::UpdateFWDevicePrefDataMapFromDevices()
{
    CPtrArray<CFilterwheel>* devices = itsModule.GetFWDeviceList();
    for (long n = 1; n <= devices->GetNumItems(); ++n) {
        CFilterwheel* device = devices->NthItem(n);
        MFilterwheelDevicePrefData record(*device);
        CFilterwheelPalette* palette = itsModule.FindPalette(device->GetID());
        if (palette && palette->GetFilterList())
            record.SetFilters(*palette->GetFilterList());
        // Only ids of listed devices are replaced, so entries of absent devices stay. Moving the
        // record leaves its integer id readable.
        itsRecords.insert_or_assign(record.itsID, std::move(record));
    }
}

void MFilterwheelDevicePrefsHelper::RestoreDevicesFromFWDevicePrefDataMap()
{
    for (const auto& [id, record] : itsRecords) {
        // Both id and kind must match, so a record is not applied to a device of another kind with
        // the same id.
        if (CFilterwheel* device = itsModule.FindDevice(id, record.itsDeviceType))
            record.RestoreDevice(*device, &itsModule);
    }
}

void MFilterwheelDevicePrefsHelper::WriteFWDevicePrefDataMapToStream(CStream& stream)
{
    stream.PutLong(SInt32(itsRecords.size()));
    for (const auto& [id, record] : itsRecords)
        record.PutTo(stream);
}

void MFilterwheelDevicePrefsHelper::ReadFWDevicePrefDataMapFromStream(CStream& stream)
{
    stream.CheckRemaining(4);
    const UInt32 count = UInt32(stream.GetLong());
    // The count needs no check of its own: nothing is allocated by it, and GetFrom fails at the
    // first record the stream can't supply.
    for (UInt32 n = 0; n < count; ++n) {
        MFilterwheelDevicePrefData record;
        record.GetFrom(stream);
        // try_emplace keeps the entry already present, so of two records with one id the first
        // counts.
        itsRecords.try_emplace(record.itsID, std::move(record));
    }
}

void MFilterwheelDevicePrefsHelper::WriteGlobalFiltersToStream(CStream& stream)
{
    CPtrArray<COpticalFilter>* filters = itsModule.GetGlobalFilters();
    stream.PutLong(SInt32(filters->GetNumItems()));
    for (long n = 1; n <= filters->GetNumItems(); ++n)
        MOpticalFilterPrefData(*filters->NthItem(n)).PutTo(stream);
}

void MFilterwheelDevicePrefsHelper::RestoreGlobalFiltersFromStream(CStream& stream)
{
    stream.CheckRemaining(4);
    const UInt32 count = UInt32(stream.GetLong());
    // When the module reports a device rescan, the stored filters are left unread and the set as
    // it is.
    if (itsModule.GetRescanDeviceList())
        return;
    // Only as many filters as the record can hold: a damaged count makes no crowd of empty filters.
    const long stored = long(std::min<UInt32>(count, UInt32(stream.Remaining() / MOpticalFilterPrefData::kLeastRecordSize)));
    CPtrArray<COpticalFilter>* filters = itsModule.GetGlobalFilters();
    // Filters already in the set are not overwritten: with 3 present, reading starts at number 4.
    const long first = filters->GetNumItems() + 1;
    // The call takes a short, so a larger number is held at 32767 instead of wrapping to a
    // negative one.
    itsModule.InitGlobalFilterset(short(std::min<long>(stored, 0x7FFF)));
    for (long n = first; n <= filters->GetNumItems(); ++n) {
        MOpticalFilterPrefData filter;
        filter.GetFrom(stream);
        filter.ApplyTo(*filters->NthItem(n));
    }
}
