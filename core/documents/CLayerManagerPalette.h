#pragma once

// The docked layer palette: a content pane that the director fills with the menu bar, the layer list and the
// data line, and the dock's New and Trash buttons (New makes a layer; Trash is only a drop target).

#include "controls/CKVPalette.h"

class CLayerManagerDirector;

class CLayerManagerPalette : public CKVPalette {
public:
    enum : long { kKickedIn = 'LMKI' };
    enum : unsigned long { kPaletteFlags = 3 };

    // -108 when the content pane cannot be made.
    CLayerManagerPalette(CPaletteDock* dock, CLayerManagerDirector* director);

    // Option: a marker layer; Command: a layer of type 14; else an image layer.
    void NewClicked() override;
    void TrashClicked() override;
    void KickedIn() override;
    void KickedOut() override;
    // The palette's resources are the application's: the outermost call makes its file current.
    void PrepareResources() override;
    void CleanUpResources() override;

    CPane* GetContentPane() const { return itsContent; }

private:
    CLayerManagerDirector* itsDirector;
    CPane* itsContent;
    short savedResFile;
};
