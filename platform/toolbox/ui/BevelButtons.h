#pragma once

// The data of the Control Manager's bevel buttons (definitions 32-47), set and read as data tags of the button
// part: 'cont' (ControlButtonContentInfo), 'tran', 'tali', 'toff', 'gali', 'tplc', 'mval' (SInt16 each), 'goff'
// (Point), 'pglc' (Boolean) and 'mhnd' (MenuRef). Until set, each reads as zeros.

#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/ui/Controls.h"

enum : ControlDataTag {
    kControlBevelButtonTransformTag = 'tran',
    kControlBevelButtonTextAlignTag = 'tali',
    kControlBevelButtonTextOffsetTag = 'toff',
    kControlBevelButtonGraphicAlignTag = 'gali',
    kControlBevelButtonGraphicOffsetTag = 'goff',
    kControlBevelButtonTextPlaceTag = 'tplc',
    kControlBevelButtonMenuValueTag = 'mval',
    kControlBevelButtonMenuHandleTag = 'mhnd',
    kControlBevelButtonMenuRefTag = 'mhnd',
    kControlBevelButtonCenterPopupGlyphTag = 'pglc'
};

// What a bevel button shows ('cont'): its title, or a colour icon or a picture given by resource id or handle.
enum : SInt16 {
    kControlContentTextOnly = 0,
    kControlContentIconSuiteRes = 1,
    kControlContentCIconRes = 2,
    kControlContentPictRes = 3,
    kControlContentIconSuiteHandle = 129,
    kControlContentCIconHandle = 130,
    kControlContentPictHandle = 131
};

struct ControlButtonContentInfo {
    SInt16 contentType;
    union {
        SInt16 resID;
        CIconHandle cIconHandle;
        Handle iconSuite;
        PicHandle picture;
    } u;
};

// The item of the button's menu last chosen ('mval'); errDataNotSupported for a control that is no bevel button,
// errUnknownControl for none.
OSErr GetBevelButtonMenuValue(ControlRef inButton, SInt16* outValue);
OSErr SetBevelButtonMenuValue(ControlRef inButton, SInt16 inValue);
