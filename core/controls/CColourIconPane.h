#pragma once

#include "toolbox/quickdraw/Icons.h"
#include "views/CPane.h"

// A pane the size of a colour icon that shows it centred.
class CColourIconPane : public CPane {
public:
    CColourIconPane();
    // A missing icon fails with -108.
    CColourIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
        SizingOption vSizing, short iconID);
    ~CColourIconPane() override;

    void Draw(const Rect* area) override;

protected:
    short iconID;
    short transform;
    CIconHandle icon;
};
