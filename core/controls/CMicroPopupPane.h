#pragma once

#include "controls/CBetterPopupPane.h"

// A small pop-up pane without a title. Remaking its control selects item 1.
class CMicroPopupPane : public CBetterPopupPane {
public:
    CMicroPopupPane();
    CMicroPopupPane(
        short menuID, CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);

    void MakeControl() override;
};

TCL_DECLARE_CLASS_INFO(CMicroPopupPane)
