#pragma once

// One channel of a multi-channel acquisition: how the microscope is set up for it (a filter-wheel position or
// a saved state's name), whether it takes part, the exposure measured for it and how its layers are coloured.
// Its stream record is part of the multi-channel dialogs' settings.

#include "foundation/CBetterString.h"

class CStream;

class MAcquisitionChannel {
public:
    MAcquisitionChannel() = default;

    void SetName(const CBetterString& text) { name = text; }
    void SetSelected(bool value) { selected = value; }
    void SetChannelIndex(unsigned long value) { channelIndex = value; }
    void SetFilterPosition(unsigned long value) { filterPosition = value; }
    void SetStateName(const CBetterString& text) { stateName = text; }
    void SetExposure(double value) { exposure = value; }
    void SetWavelength(unsigned long value) { wavelength = value; }
    void SetIsGreyScale(bool value) { greyScale = value; }
    CBetterString GetName() const { return name; }
    bool GetSelected() const { return selected; }
    unsigned long GetChannelIndex() const { return channelIndex; }
    unsigned long GetFilterPosition() const { return filterPosition; }
    CBetterString GetStateName() const { return stateName; }
    double GetExposure() const { return exposure; }
    unsigned long GetWavelength() const { return wavelength; }
    bool GetIsGreyScale() const { return greyScale; }

    // The record, version 3, big-endian.
    void PutTo(CStream& stream);
    // Reads records of versions up to 3; a newer one fails with 134 before anything changes. Version 1 keeps
    // the wavelength; before version 3 the channel is coloured.
    void GetFrom(CStream& stream);

private:
    CBetterString name;
    bool selected = true;
    unsigned long channelIndex = 1;
    unsigned long filterPosition = 1;
    CBetterString stateName;
    double exposure = 20.0;
    unsigned long wavelength = 456;
    bool greyScale = true;
};
