#pragma once

#include "foundation/CBureaucrat.h"
#include "foundation/CPtrArray.h"
#include "toolbox/ui/Menus.h"

class CKVPalette;
class CWindow;

// The Windows menu (500), which lists the registered windows below its two fixed items, and the palettes menu (240),
// which lists the registered palettes below its three; a separator stands between the fixed items and the list while
// the list has entries. Choosing an entry brings its window to the front or makes its palette available; the front
// window's entry carries the check mark.
class CWindowsMenu : public CBureaucrat {
public:
    enum : short { kWindowMenuID = 500, kPaletteMenuID = 240 };
    enum : long { kWindowsMenuCommand = 4002 };

    // Finds both menus in the bar; a missing one is added at its end.
    explicit CWindowsMenu(CBureaucrat* supervisor);
    ~CWindowsMenu() override;

    // Once each: registering again does nothing. A palette's title changes ('CTIT') follow by themselves.
    virtual void RegisterWindow(CWindow* window);
    virtual void RegisterPalette(CKVPalette* palette);
    virtual void UnregisterWindow(CWindow* window);
    virtual void UnregisterPalette(CKVPalette* palette);
    virtual void UpdateWindowEntry(CWindow* window);
    virtual void UpdatePaletteEntry(CKVPalette* palette);
    // item of menu 500 (isWindow) or 240; items outside the list do nothing.
    virtual void SelectEntry(Boolean isWindow, short item);
    // Moves the check mark to the window's entry; none when it is not registered.
    virtual void SetWindowCheckedItem(CWindow* window);

    // The negative menu-item commands of both menus.
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    MenuHandle GetWindowMenu() const { return windowMenu; }
    MenuHandle GetPaletteMenu() const { return paletteMenu; }
    short GetMarkedItem() const { return markedItem; }
    // The registered palettes, in the order they were registered.
    const CPtrArray<CKVPalette>& GetPalettes() const { return itsPalettes; }

private:
    MenuHandle windowMenu;
    MenuHandle paletteMenu;
    CPtrArray<CWindow> itsWindows;
    CPtrArray<CKVPalette> itsPalettes;
    short markedItem;
};
