/*
 * Keeps two lists side by side: the grabbers themselves, in the base array, and entries that
 * remember state by manufacturer and card ID. Saving refreshes the entries from the present
 * grabbers, then writes a version byte, a 16-bit count and the entries into a new handle.
 * Restoring reads them back and sets the grabbers that match. Matches are looked up afresh each
 * time, so neither list depends on the other's order. An entry owns its settings handle and
 * therefore defines its own copying and destruction.
 */
#include "CGrabberRegistry.h"

#include "CCaptureHub.h"
#include "foundation/CHandleStream.h"
#include "foundation/CException.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/StreamMakers.h"

#include <algorithm>
#include <memory>

namespace {

const unsigned char kSettingsVersion = 1;

// A copy of the handle, or null for null.
Handle CopyOf(Handle h)
{
    if (!h)
        return nullptr;
    Handle copy = h;
    FailIfOSErr(HandToHand(&copy));
    return copy;
}

} // namespace

CGrabberRegistry::MGrabberStateEntry::MGrabberStateEntry(CFrameGrabber& grabber)
{
    FromGrabber(grabber);
}

// There is no move constructor, so this deep copy also runs when the vector of entries grows; a
// shared handle would be disposed twice.
CGrabberRegistry::MGrabberStateEntry::MGrabberStateEntry(const MGrabberStateEntry& other)
    : manufacturer(other.manufacturer)
    , cardID(other.cardID)
    , input(other.input)
    , inputStandard(other.inputStandard)
    , subSample(other.subSample)
    , selected(other.selected)
    , settings(CopyOf(other.settings))
{
}

CGrabberRegistry::MGrabberStateEntry& CGrabberRegistry::MGrabberStateEntry::operator=(const MGrabberStateEntry& other)
{
    if (this != &other) {
        // Copying comes first: if it fails, this entry still has its old handle and values.
        Handle copy = CopyOf(other.settings);
        if (settings)
            DisposeHandle(settings);
        manufacturer = other.manufacturer;
        cardID = other.cardID;
        input = other.input;
        inputStandard = other.inputStandard;
        subSample = other.subSample;
        selected = other.selected;
        settings = copy;
    }
    return *this;
}

CGrabberRegistry::MGrabberStateEntry::~MGrabberStateEntry()
{
    if (settings)
        DisposeHandle(settings);
}

void CGrabberRegistry::MGrabberStateEntry::FromGrabber(CFrameGrabber& grabber)
{
    manufacturer = UInt32(grabber.GetManufacturer());
    cardID = UInt32(grabber.GetCardID());
    input = grabber.GetInput();
    inputStandard = grabber.GetInputStandard();
    subSample = SInt32(grabber.GetSubSample());
    selected = grabber.IsSelected();
    // The entry takes over the new handle. When the grabber gives none, the settings remembered
    // earlier stay beside the new plain values.
    if (Handle fresh = grabber.SaveSettingsToHandle()) {
        if (settings)
            DisposeHandle(settings);
        settings = fresh;
    }
}

void CGrabberRegistry::MGrabberStateEntry::StateToGrabber(CFrameGrabber& grabber) const
{
    grabber.SetInput(input);
    grabber.SetInputStandard(inputStandard);
    grabber.SetSubSample(subSample);
    // A grabber that had nothing to save (a camera that was not open) keeps its own settings: several grabbers
    // refuse a null handle.
    if (settings)
        grabber.RestoreSettingsFromHandle(settings);
    // Selecting comes last, so that the hub is handed a grabber already set up; a throw in an
    // earlier step skips it.
    if (selected && gCaptureHub)
        gCaptureHub->SetCurrentGrabber(&grabber);
}

void CGrabberRegistry::MGrabberStateEntry::PutTo(CStream& stream) const
{
    // Order and widths are the record format and must match GetFrom: sub-sampling is stored in 16
    // bits, the selection in one byte.
    stream << manufacturer << cardID << input << inputStandard << SInt16(subSample) << (unsigned char)(selected);
    stream.PutHandle(settings);
}

void CGrabberRegistry::MGrabberStateEntry::GetFrom(CStream& stream)
{
    SInt16 shortSubSample;
    unsigned char selectedByte;
    stream >> manufacturer >> cardID >> input >> inputStandard >> shortSubSample >> selectedByte;
    subSample = shortSubSample;
    selected = selectedByte != 0;
    // Expects an entry without settings, as RestoreGrabberSettings passes it: the old pointer is
    // overwritten, not disposed.
    settings = stream.GetHandle();
}

bool CGrabberRegistry::MGrabberStateEntry::Describes(CFrameGrabber& grabber) const
{
    return manufacturer == UInt32(grabber.GetManufacturer()) && cardID == UInt32(grabber.GetCardID());
}

CGrabberRegistry::CGrabberRegistry()
    : CPtrArray<CFrameGrabber>(3)
{
}

CGrabberRegistry::~CGrabberRegistry()
{
    DisposeItems();
}

Handle CGrabberRegistry::SaveGrabberSettings()
{
    GrabbersToSettings();
    std::unique_ptr<CHandleStream> stream(NewOutputHandleStream(nullptr));
    FailIfNull(stream.get());
    try {
        // The stored count has 15 bits: more entries would read back as none.
        if (entries.size() > 0x7FFF)
            CStream::FailStream(kStreamCountTooLarge);
        *stream << kSettingsVersion << SInt16(entries.size());
        for (const MGrabberStateEntry& entry : entries)
            entry.PutTo(*stream);
        stream->Close();
    } catch (...) {
        // The stream is released first, so that the unique_ptr does not delete it again after
        // DisposeAll.
        stream.release()->DisposeAll();
        throw;
    }
    return stream->GetStreamHandle();
}

void CGrabberRegistry::RestoreGrabberSettings(Handle record)
{
    if (!record)
        return;
    try {
        std::unique_ptr<CHandleStream> stream(NewInputHandleStream(record));
        unsigned char version;
        *stream >> version;
        // The old entries are dropped only once the version is known to be readable. A newer
        // record leaves them in place, and they are still applied below.
        if (version <= kSettingsVersion) {
            entries.clear();
            SInt16 count;
            *stream >> count;
            for (SInt16 n = 0; n < count; ++n) {
                MGrabberStateEntry entry;
                entry.GetFrom(*stream);
                // The vector gets a copy with its own settings handle, and the local entry
                // disposes its own. An entry whose reading throws never gets here, so no half-read
                // one is kept.
                entries.push_back(entry);
            }
        }
        stream->Close();
    } catch (const CException&) {
        // A damaged record: the entries read so far stay.
    }
    SettingstoGrabbers();
}

CFrameGrabber* CGrabberRegistry::FindByDescription(unsigned long manufacturer, unsigned long cardID)
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CFrameGrabber* grabber = NthItem(index);
        if (grabber->GetManufacturer() == manufacturer && grabber->GetCardID() == cardID)
            return grabber;
    }
    return nullptr;
}

// Updates the matching entry or adds one, and removes none. Two grabbers with the same
// manufacturer and card ID share an entry: the later in the array overwrites the earlier one's
// values, and restoring gives both the same state.
void CGrabberRegistry::GrabbersToSettings()
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CFrameGrabber& grabber = *NthItem(index);
        auto found = std::find_if(
            entries.begin(), entries.end(), [&](const MGrabberStateEntry& entry) { return entry.Describes(grabber); });
        if (found != entries.end())
            found->FromGrabber(grabber);
        else
            entries.emplace_back(grabber);
    }
}

void CGrabberRegistry::SettingstoGrabbers()
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CFrameGrabber& grabber = *NthItem(index);
        auto found = std::find_if(
            entries.begin(), entries.end(), [&](const MGrabberStateEntry& entry) { return entry.Describes(grabber); });
        if (found == entries.end())
            continue;
        // Each grabber on its own: one that cannot take its stored state keeps its own, the others still get
        // theirs, and the start-up that restores them goes on.
        try {
            found->StateToGrabber(grabber);
        } catch (const CException&) {
        }
    }
}
