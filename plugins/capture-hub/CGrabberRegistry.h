#pragma once

// Every frame grabber of the system, in registration order, owned until message 45; and, per grabber identity
// (manufacturer and card ID), the remembered input, video standard, sub-sampling, selection and the grabber's own
// settings, which travel in the preference record 'VidS'. Entries outlive their grabbers, so that a camera
// missing at one start keeps its settings for the next.

#include "foundation/CPtrArray.h"
#include "plugin-host/CFrameGrabber.h"

#include <vector>

class CStream;

class CGrabberRegistry : public CPtrArray<CFrameGrabber> {
public:
    // What the registry remembers of one grabber identity.
    class MGrabberStateEntry {
    public:
        MGrabberStateEntry() = default;
        explicit MGrabberStateEntry(CFrameGrabber& grabber);
        MGrabberStateEntry(const MGrabberStateEntry& other);
        MGrabberStateEntry& operator=(const MGrabberStateEntry& other);
        ~MGrabberStateEntry();

        // Takes the grabber's values; the settings only when it has some to give.
        void FromGrabber(CFrameGrabber& grabber);
        void StateToGrabber(CFrameGrabber& grabber) const;
        void PutTo(CStream& stream) const;
        void GetFrom(CStream& stream);
        bool Describes(CFrameGrabber& grabber) const;

        UInt32 manufacturer = 0;
        UInt32 cardID = 0;
        SInt16 input = 1;
        SInt16 inputStandard = 1;
        SInt32 subSample = 1;
        bool selected = false;
        Handle settings = nullptr;
    };

    CGrabberRegistry();
    // Deletes every grabber, then forgets the entries.
    ~CGrabberRegistry() override;

    // A new handle with the 'VidS' record; the caller owns it.
    virtual Handle SaveGrabberSettings();
    // Reads what it can of a 'VidS' record (a newer version is ignored), then applies the entries.
    virtual void RestoreGrabberSettings(Handle record);
    virtual CFrameGrabber* FindByDescription(unsigned long manufacturer, unsigned long cardID);

    void GrabbersToSettings();
    void SettingstoGrabbers();

    const std::vector<MGrabberStateEntry>& GetEntries() const { return entries; }

private:
    std::vector<MGrabberStateEntry> entries;
};
