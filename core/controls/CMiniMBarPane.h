#pragma once

// A menu bar inside a window or palette: a row of menu titles in the menu-bar look, each popping up its menu
// when clicked, with the mouse free to slide from title to title while it is down. The pane is its own
// bartender: its menus live in a bartender table of their own, so their items carry command numbers, are
// enabled and marked through the pane's supervisor and send their commands to it. Submenus get menu IDs of
// their own, 150 + k for the k-th entry of a table shared by every mini menu bar (64 entries).

#include "toolbox/events/EventLoopTimers.h"
#include "toolbox/ui/Appearance.h"
#include "views/CBartender.h"
#include "views/CPane.h"

#include <vector>

class CMiniMBarPane : public CPane, public CBartender {
public:
    enum : short { kBarSize = 16, kHierTableSize = 64, kFirstMappedID = 150 };
    enum : long { kTooManySubmenus = 361 };

    // menuBarID names an 'MBXR' (or else an 'MBAR'); theme: the bar is drawn in the theme's look.
    CMiniMBarPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        short menuBarID, unsigned char theme);
    // Gives back the shared submenu IDs it holds and disposes of its menus.
    ~CMiniMBarPane() override;

    virtual void BuildMenus(short id);
    void AddMenu(short menuID, Boolean putInBar, short beforeID) override;
    void RemoveMenu(short menuID) override;
    virtual void SetMBarFont(short font, short size, short style);
    virtual void SetMenuFont(short font, short size, char mark);
    // The bar index of the title under pt (its rectangle given out), −1 for none.
    virtual short GetPtInIndex(Point pt, Rect* rect);
    virtual void GetTitleRect(short index, Rect* rect);
    // The result of the last menu that popped up, 0 for none.
    virtual long TrackMenuBar(Point pt);
    virtual long TrackMenu(Point pt, short index, Rect* titleRect);
    virtual void HiliteTitle(short index, unsigned char hilite);
    void InsertInBar(short menuID, short beforeID) override;
    void CheckMarkCmd(long command, Boolean check) override;
    void ExtractHierMenus(MenuHandle menu, short menuIndex) override;
    virtual MenuHandle GetRealMenu(short id);
    // The shared submenu ID of the submenu of resource ID id in this bar; id itself when it has none.
    virtual short GetRealMenuID(short id);
    short FindMenuIndex(short menuID) override;
    virtual short BarIndexToMenuIndex(short index);
    virtual void AddMiniMBarMenu(short menuID, unsigned char inBar);

    void UpdateMenus() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

    short GetBarCount() const { return barCount; }
    short GetCurrentTitle() const { return currentTitle; }
    char GetCheckMark() const { return checkMark; }

    // (mapped ID << 16) | resource ID of every submenu of the open mini menu bars; 0 for a free entry.
    static long gHierMenuPIInsertTable[kHierTableSize];
    // The bar outside the title being tracked, global, while a menu is up; null otherwise.
    static RgnHandle gCurrMBarRgn;
    static MenuTitleDrawingUPP sMTitleUPP;

protected:
    static void MTitleDrawingCallback(const Rect* bounds, SInt16 depth, Boolean colorDevice, SInt32 data);
    static void MTrackTimerCallback(EventLoopTimerRef timer, void* pane);
    // The resource ID of one of this bar's shared submenu IDs; 0 when it is none.
    short ResourceIDOfMapped(short mappedID) const;

    // Takes this bar's submenus out of the menu list and frees their entries.
    void ReleaseSubmenuIDs();
    // The title of a bar entry's menu; false when the entry has none.
    bool TitleOf(short index, Str255 title);
    void SetTitleFont();
    // Where a title's menu pops up (global, the first item's top-left): below the title, or above it when only
    // there it fits.
    Point MenuPlace(MenuHandle menu, const Rect& titleRect);

    short titleFont;
    short titleSize;
    short titleStyle;
    short menuFont;
    short menuSize;
    short barCount;
    unsigned char theme;
    char checkMark;
    short currentTitle;
    short submenuIDOffset;
    short barTable[kBarSize];
    // The entries of the shared table that this bar took.
    std::vector<short> ownEntries;
};
