#pragma once

#include "views/CPane.h"

// The grow box in the bottom-right corner of a scroll pane: the window's grow icon while active (or entry 1 of
// 'SICN' 200 with the small-icon flag), an outlined empty square while inactive.
class CSizeBox : public CPane {
public:
    CSizeBox();
    CSizeBox(CView* enclosure, CBureaucrat* supervisor);

    // A 16 × 16 pane in the enclosure's bottom-right corner that follows it there.
    void ISizeBox(CView* enclosure, CBureaucrat* supervisor);

    void SetSmallIcon(Boolean small) { smallIcon = small; }
    Boolean GetSmallIcon() const { return smallIcon; }

    void Draw(const Rect* area) override;
    // Shows the inactive look at once, without waiting for an update.
    void Deactivate() override;
    // The small-icon flag, then the pane's data.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    Boolean smallIcon;
};

TCL_DECLARE_CLASS_INFO(CSizeBox)
