#pragma once

#include "controls/CCheckBox.h"
#include "toolbox/quickdraw/Icons.h"

// A check box without a title that shows a colour icon at its right edge, dimmed while the box is disabled.
class CIconCheckBox : public CCheckBox {
public:
    // A missing icon fails with the Resource Manager's error (-192 when it reports none).
    CIconCheckBox(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        bool visible, short procID, short iconID);
    ~CIconCheckBox() override;

    void Draw(const Rect* area) override;

protected:
    CIconHandle icon;
    short iconWidth;
    short iconHeight;
};
