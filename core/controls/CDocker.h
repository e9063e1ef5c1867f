#pragma once

#include "views/CDirectorOwner.h"

class CKVPalette;
class CPaletteDock;
class CView;

// The palette docks. The docker makes a fixed pool of docks at once; a dock leaves the pool
// when a palette is put into it and goes back when its last palette leaves. The docks are the docker's
// directors, in the order they were made (their IDs run 1, 2, 3 ...). The docker moves palettes between docks,
// arranges the icons of iconised docks along an edge of the screen, shows and hides the docks in use and
// saves where they stand.
class CDocker : public CDirectorOwner {
public:
    // Makes count docks of window resource windowResID, or as many as the 'PAL*' preferences say.
    CDocker(CDirectorOwner* owner, short count, short windowResID);
    ~CDocker() override;

    // Keeps the docks in the order they were made, whichever is active.
    void ActivateDirector(CDirector* director) override;

    virtual void AllocateDockPool(short count, short windowResID);
    // where is global; true when the drop was handled.
    virtual Boolean DropPaletteAt(Point where, CKVPalette* palette);
    virtual CPaletteDock* GetContainerDock(CKVPalette* palette);
    // The first dock in use whose window's content holds the global point.
    virtual CPaletteDock* FindDock(Point where);
    // Takes the first free dock out of the pool; when none is free (the preferences asked for fewer docks than
    // there are palettes), a new dock is made, so that no palette is ever put on top of another's.
    virtual CPaletteDock* GetDockFromPool();
    virtual CPaletteDock* GetDock(short dockID);
    virtual void PutDockInPool(CPaletteDock* dock);
    // 1 a column at the right edge, 2 a row along the bottom, 3 a column at the left edge, 4 a row along the top.
    virtual void ArrangeIconViews(short arrangement);
    virtual void IconiseAll(unsigned char iconise, short arrangement);
    virtual void CollapseToSingleDock(CPaletteDock* target);
    virtual Boolean MovePalette(CKVPalette* palette, CPaletteDock* to);
    virtual void MakeDockVisible(CPaletteDock* dock);
    // Before a dock is shown for the first time: when its window would cover a dock already shown, or one restored
    // to its saved place that start-up will show, its normal location moves below those docks (or, when the
    // screen has no room there, beside them), so that palettes never start on top of each other. When that walk
    // ends past the screen's edge or still on a dock, the dock goes to the first free place wholly on the screen,
    // column by column, or, on a full screen, to the place on it that covers the least of the others.
    void PlaceApart(CPaletteDock* dock);
    virtual void MakeAvailable(CKVPalette* palette);
    // A plain palette in dock dockID, or in a free dock when dockID < 1; null without a dock.
    virtual CKVPalette* MakeNewSafePalette(short dockID);
    virtual void ShowAllDocks();
    virtual void HideAllDocks();
    virtual void SaveDockLocations();
    virtual void ShowDocksAtStartUp();
    // The application's start-up is making its palettes, which ShowDocksAtStartUp then shows: a palette of which
    // nothing was saved (the first start) starts as an icon unless it is one shown at first start. Outside
    // start-up every palette shows as it comes.
    void BeginStartUp() { startingUp = true; }
    Boolean StartingUp() const { return startingUp; }
    virtual Boolean AllAreIconised();
    virtual Boolean AllAreHidden();
    virtual Boolean AllAreVisible();
    virtual void RefreshDocks();
    long CountDocks() const;

    static void HideFunc(CPaletteDock* dock);
    static void ShowFunc(CPaletteDock* dock);

    // 'PAL*' 128: the arrangement of iconised docks and the number of docks.
    enum : OSType { kPalettePrefsType = 'PAL*' };
    enum : short { kPalettePrefsID = 128, kDefaultArrangement = 2, kDefaultDockCount = 32, kMaxDockCount = 32 };

protected:
    short nextDockID;
    short dockWindowID = 0;
    Boolean startingUp = false;
};

// Item functions over the docks and the views of a dock.
Boolean DockInPool(CPaletteDock* dock);
Boolean FindDockIDFunc(CPaletteDock* dock, long id);
void AutoIconiseFunc(CPaletteDock* dock, long state);
void ViewHide(CView* view);
void ViewShow(CView* view);
void GetAllIconisedFunc(CPaletteDock* dock, unsigned char* flag);
void GetAllHiddenFunc(CPaletteDock* dock, unsigned char* flag);
void GetAllVisibleFunc(CPaletteDock* dock, unsigned char* flag);
void SaveDockLocFunc(CPaletteDock* dock);
void RefreshDockFunc(CPaletteDock* dock);
void StartUpRestoreFunc(CPaletteDock* dock);

// The 'PAL*' 128 preference record's arrangement and number of docks; false when there is no record.
Boolean ReadPalettePrefs(short* arrangement, short* dockCount);
