#pragma once

// What the Control Manager keeps for a control. Bounds are in the owning window's local coordinates.

#include "toolbox/ui/Controls.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ControlDefinition;

struct OpaqueControlRef {
    WindowRef owner = nullptr;
    ControlRef parent = nullptr; // null only for a root control
    std::vector<ControlRef> children; // back to front
    std::unique_ptr<ControlDefinition> definition;
    SInt16 procID = 0;
    Rect bounds {};
    std::string title; // Mac Roman
    SInt32 value = 0;
    SInt32 minimum = 0;
    SInt32 maximum = 0;
    SInt32 viewSize = 0;
    SRefCon reference = 0;
    UInt16 hilite = 0;
    bool visible = true;
    bool active = true;
    ControlActionUPP action = nullptr;
    ControlFontStyleRec fontStyle {};
    MenuRef menu = nullptr; // pop-up buttons
    bool ownsMenu = false;
    bool indeterminate = false; // progress bars
    std::map<ControlDataTag, std::vector<UInt8>> keptData; // data tags a definition keeps as plain bytes
};
