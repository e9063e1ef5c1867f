#pragma once

// Where an item of a set-up dialog stands in its enclosure, as (left, top); (0, 0) when it is not a pane.

#include "automation/MAutomatorTaskSetupDialog.h"
#include "views/CPane.h"

#include <utility>

inline std::pair<long, long> DialogItemPlace(MAutomatorTaskSetupDialog& dialog, short item)
{
    auto* pane = dynamic_cast<CPane*>(dialog.FindViewByID(item));
    LongRect frame {};
    if (pane) {
        pane->GetFrame(&frame);
        pane->FrameToEnclR(&frame);
    }
    return { frame.left, frame.top };
}
