#pragma once

// One platform colour table (the look-up table of an indexed image or a pseudo-colour display) with the
// edits of the palette editor, and the colour-table files it loads and saves.

#include "foundation/CCollaborator.h"
#include "toolbox/quickdraw/QuickDraw.h"

class MFileSpec;

enum : long { kColourTableChanged = 'CTch' };

class CColourTable : public CCollaborator {
public:
    CColourTable();
    explicit CColourTable(short resourceNumber);
    CColourTable(const CColourTable& other);
    explicit CColourTable(CTabHandle table);
    CColourTable& operator=(const CColourTable& other);
    CColourTable& operator=(CTabHandle table);
    ~CColourTable() override;

    // Ownership. A borrowed table (`SetMacCT`) is only forgotten when dropped, an owned one disposed of.
    void DisposeTable();
    void SetMacCT(CTabHandle table);
    void CopyMacCT(CTabHandle table);
    CTabHandle GetMacCTCopy() const;
    // A new copy of any colour table (-108 when it cannot be made); null for null.
    static CTabHandle CopyOfMacCT(CTabHandle source);
    CTabHandle GetMacCT() const { return table; }
    void LoadFromResource(short number);

    long GetCTSize() const;
    void GetColour(long index, RGBColor* out) const;
    // Marks nothing changed: the caller calls `CTabChanged` when done.
    void SetColour(long index, const RGBColor* colour);
    bool SameSeed(CTabHandle other) const;
    bool IsIdentical(CTabHandle other) const;
    // A new seed for the table, then 'CTch' to the dependants.
    void CTabChanged();

    void Offset(long index, long delta);
    void Invert(long index);
    void Blend(long first, long last);
    void Reverse(long first, long last);
    // Refuses (-50) a wavelength that has no colour rather than blacken the whole range.
    void Wavelength(long first, long last, double nanometres);

    // Shows the colour picker on the entry; the entry takes the colour the user accepts (cancelling changes
    // and broadcasts nothing).
    void EditIndex(long index);

    // Asks the user for a colour-table file and loads it as the file's type says; cancelling changes nothing.
    void LoadFromFile();
    // Loads a colour-table file of the given file type; the object is empty until the load succeeds.
    void LoadFromFile(MFileSpec& file, OSType fileType);
    // Asks the user for a file name and saves there with the application's creator; cancelling changes
    // nothing. Only a 256-entry table can be saved (-50 before anything is asked).
    void SaveToFile() const;
    // Writes the 256-entry table as a planar 'RAWB' file of 768 bytes, replacing any file of that name.
    void SaveToFile(MFileSpec& file, OSType creator) const;

private:
    void CheckTable() const;
    void CheckIndex(long index) const;
    ColorSpec* Entries() const { return (**table).ctTable; }
    void Adopt(CTabHandle copy);
    void CheckSavable() const;

    CTabHandle table;
    Boolean owned;
};

// The colour of an emission wavelength: 0 with the colour set, 109 outside 380..780 nm (colour untouched).
short WaveToRGB(short nanometres, RGBColor* out);
