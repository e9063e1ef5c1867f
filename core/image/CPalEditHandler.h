#pragma once

// The colour-table files of the palette folders as items of a palette menu. The files are found once for all
// handlers (the first handler scans, the last one gone forgets them); a table loaded through a handler carries
// its file's seed, so that FindSeed tells which file item to mark.

#include "foundation/CCollaborator.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/Files.h"
#include "toolbox/ui/Menus.h"

class CArray;
class CBetterString;

// One palette file, in memory only.
struct peFileRec {
    FSSpec spec;
    SInt16 seed; // of the tables loaded from the file
    SInt16 spare;
};

constexpr SInt16 kFirstPaletteSeed = 24001;

// Shared by every handler: the palette files and the number of live handlers.
extern CArray* gPEFileArray;
extern UInt16 gPEUseCount;

class CPalEditHandler : public CCollaborator {
public:
    // Scans both palette folders when no other handler has; fails with -108 when the list cannot be made.
    CPalEditHandler();
    ~CPalEditHandler() override;
    CPalEditHandler(const CPalEditHandler&) = delete;
    CPalEditHandler& operator=(const CPalEditHandler&) = delete;

    // Appends the colour-table files of the named sub-folder of the user's (else the application's) folder,
    // tree and all; a missing folder adds nothing. Seeds continue from the files listed before.
    void ScanPEFolder(ConstStr255Param folderName);
    // Appends one item per file, named as the file without its extension (taken literally). With no files the
    // menu's last item, which would have preceded them, is deleted. -108 without a menu.
    void MakePEMenu(MenuRef menu);
    // The file and seed of a file item of the menu last made; -50 for any other item.
    void GetPEFile(FSSpec* file, short menuItem, short* seed) const;
    // A new table (the caller owns it) from a palette file, or null when the file holds none. Data-fork tables
    // carry the seed given. The File Manager's errors of reading the file's type and opening its data fork are
    // raised.
    static CTabHandle GetPECTableFromFile(const FSSpec* file, short seed);
    // The 1-based position of the file of that seed, 0 when none has it; add GetBaseItemCount for its item.
    short FindSeed(short seed) const;

    // A copy that the caller owns, or null.
    CTabHandle GetCustomCTable() const;
    // Takes ownership of the table.
    void SetCustomCTable(CTabHandle table);

    short GetBaseItemCount() const { return baseItemCount; }
    short GetFileCount() const { return fileCount; }

private:
    static bool GetSubFolder(const CBetterString& name, FSSpec* folder);
    void CheckFiles() const;

    CArray* files;
    SInt16 baseItemCount;
    SInt16 fileCount;
    CTabHandle customTable;
};
