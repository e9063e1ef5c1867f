#pragma once

#include "views/CPane.h"

class CRadioControl;

// A pane that supervises the radio controls placed in it and keeps exactly one of them on: the one that last
// reported the value 1 (its station). Radio controls made inside it by the dialog builder have station 0, so that
// only the pane governs them. The pane takes clicks, so that they reach its controls.
class CRadioGroupPane : public CPane {
public:
    CRadioGroupPane();
    CRadioGroupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    void IRadioGroupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    // Turns on the subview with view identifier id (turning the station off first); an id that names no subview
    // leaves the pane with no station.
    virtual void SetStationID(long id);
    // The view identifier of the control that is on, or 0.
    virtual long GetStationID();

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // The pane, then the station as an object reference.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    CRadioControl* GetStation() const { return station; }

private:
    CRadioControl* station;
};

TCL_DECLARE_CLASS_INFO(CRadioGroupPane)
