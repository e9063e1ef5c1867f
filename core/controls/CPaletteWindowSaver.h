#pragma once

#include "foundation/TCL_CClassInfo.h"
#include "views/CPrefsWindowSaver.h"

class CKVPalette;
class CPaletteDock;

// The application's window saver, which also keeps one 'plwn' preference record per dock in use: where the dock
// stands, whether it was iconised or visible, and the signatures of its palettes in tab order. A palette is
// restored into the dock that held its signature.
class CPaletteWindowSaver : public CPrefsWindowSaver {
public:
    CPaletteWindowSaver() = default;

    // Writes the dock's record, or removes it when the dock holds no palettes.
    virtual void SaveDockWindow(CPaletteDock* dock);
    // Moves the palette into its saved dock and gives out the saved states. Fails -1 when no record holds the
    // palette's signature.
    virtual void RestoreDockWindow(CKVPalette* palette, unsigned char* iconised, unsigned char* visible);
    // The ID of the dock whose record holds the signature; -1 when none does.
    virtual short FindDockIDContainingSig(long signature);

    // The record, stored big-endian and in the processor's order in memory (its flipper turns it): dock ID, normal
    // and icon locations (v, h), iconised, visible, the front palette's tab index, the window's height, 32 zero
    // bytes, the number of palettes and their signatures.
    enum : OSType { kDockRecordType = 'plwn' };
    enum : long {
        kRecordDockID = 0,
        kRecordNormalLocation = 2,
        kRecordIconLocation = 6,
        kRecordIconised = 10,
        kRecordVisible = 11,
        kRecordFrontTab = 12,
        kRecordHeight = 14,
        kRecordCount = 48,
        kRecordSignatures = 50
    };
};

TCL_DECLARE_CLASS_INFO(CPaletteWindowSaver)
