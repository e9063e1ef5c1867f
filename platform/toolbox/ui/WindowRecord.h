#pragma once

// What the Window Manager keeps for a window. Rectangles and regions are global unless named local.

#include "toolbox/ui/Windows.h"

#include <string>

struct OpaqueWindowPtr {
    GrafPtr port = nullptr;
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    SInt16 procID = 0;
    SInt16 kind = userKind;
    SInt32 refCon = 0;
    std::string title; // Mac Roman
    bool visible = false;
    bool hilited = false;
    bool active = false; // what the last activate or deactivate event said
    bool modified = false;
    bool collapsed = false;
    Rect content {};
    RgnHandle updateRgn = nullptr;
    RgnHandle shown = nullptr; // the part of the structure on screen
    RgnHandle updating = nullptr; // between BeginUpdate and EndUpdate: what is being updated
    Rect userState {};
    Rect standardState {};
    bool hasStandardState = false;
    bool hasProxy = false;
    FSSpec proxy {};
};
