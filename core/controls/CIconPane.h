#pragma once

#include "views/CPane.h"

// A pane that shows one icon (of the icon family, colour icon or black-and-white icon of its id), 32 pixels square.
class CIconPane : public CPane {
public:
    CIconPane();
    CIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
        SizingOption vSizing, short iconID, Boolean visible);

    void IIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
        SizingOption vSizing, short iconID, Boolean visible);
    virtual void SetIconID(short iconID);
    short GetIconID() const { return iconID; }

    void Draw(const Rect* area) override;

protected:
    short iconID;
};

TCL_DECLARE_CLASS_INFO(CIconPane)
