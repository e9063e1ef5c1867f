#pragma once

#include "views/CPane.h"

class CPopupMenu;

// A pane that pops its menu up where it is clicked. It owns the menu, is the menu's supervisor, and passes the
// menu's 'POP0' on to its own supervisor and dependants after NewMenuSelection. Inactive, it is drawn dimmed.
class CPopupPane : public CPane {
public:
    CPopupPane();
    CPopupPane(short menuID, Boolean autoSelect, Boolean multiSelect, Boolean radioStyle, CView* enclosure,
        CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl, SizingOption hSizing,
        SizingOption vSizing);
    ~CPopupPane() override;

    void IPopupPane(short menuID, Boolean autoSelect, Boolean multiSelect, CView* enclosure, CBureaucrat* supervisor,
        short width, short height, short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing,
        Boolean radioStyle);

    // Called when the menu announces its current item; nothing here.
    virtual void NewMenuSelection(short item);
    virtual CPopupMenu* GetMenu() const { return itsMenu; }
    // Deletes the menu it had first.
    virtual void SetMenu(CPopupMenu* menu);
    virtual void MakePopupMenu(short menuID, Boolean autoSelect, Boolean multiSelect, Boolean radioStyle);
    // Where the menu's top-left goes, global: here the hit point itself.
    virtual Point CalcPopupPoint(Point hitPt, short modifiers, long when);
    // The command whose item the menu opens on; 0 opens it on the current item.
    virtual long CalcPopupCmd();

    // Then the menu number at byte 22, auto select at 24 and, in byte 26, multiple select (bit 0) and radio style
    // (bit 1).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;
    // The pane, then the menu as an object.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    // Draws the aperture at once, without waiting for an update.
    void DrawNow();

    CPopupMenu* itsMenu;
};
