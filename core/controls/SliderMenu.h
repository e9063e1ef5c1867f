#pragma once

// A menu whose whole body is a vertical theme slider, drawn and tracked by its own menu definition, for use as a
// submenu or a pop-up. While the user drags over it the value is shown under the track with a units suffix and
// reported to an action procedure; the caller reads the value when the menu closes. Menu item n stands for the
// value n - 1.

#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/Menus.h"

typedef void (*SliderMenuActionProcPtr)(long value, long refCon);

enum : unsigned long { kSliderMenuShowValue = 1 }; // flags: the value text under the track

struct SliderMenuRecord {
    MenuRef menu;
    unsigned long flags;
    Rect bounds; // the menu's size
    long refCon;
    long minimum;
    long maximum;
    long value;
    SliderMenuActionProcPtr actionProc;
    Str15 unitsSuffix;
};
typedef SliderMenuRecord** SliderMenuHandle;

// Null when the record cannot be allocated; a failure to make the menu is raised.
SliderMenuHandle NewSliderMenu(short menuID, long refCon, unsigned long flags);
// Null is allowed.
void DisposeSliderMenu(SliderMenuHandle record);

// Each ignores a null record.
void SetSliderRefCon(SliderMenuHandle record, long refCon);
void SetSliderActionProc(SliderMenuHandle record, SliderMenuActionProcPtr actionProc);
void SetSliderValue(SliderMenuHandle record, long value);
void SetSliderMinimum(SliderMenuHandle record, long minimum);
void SetSliderMaximum(SliderMenuHandle record, long maximum);
void SetSliderDimensions(SliderMenuHandle record, short width, short height);
// At most 15 characters are kept.
void SetSliderUnitsSuffix(SliderMenuHandle record, ConstStr255Param suffix);

long GetSliderValue(SliderMenuHandle record);
long GetSliderMinimum(SliderMenuHandle record);
long GetSliderMaximum(SliderMenuHandle record);
long GetSliderRefCon(SliderMenuHandle record);
MenuRef GetSliderMenuHandle(SliderMenuHandle record);

// Pops the menu up with its top left at where (global): 0 when nothing was chosen, else the menu id in the high
// 16 bits and the value in the low 16 bits.
long PopUpSliderMenuSelect(SliderMenuHandle record, Point where);
void DrawSliderMenu(SliderMenuHandle record, const Rect* bounds, Boolean pressed);
void FillInSliderTrackInfo(SliderMenuHandle record, const Rect* bounds, ThemeTrackDrawInfo* info, Boolean pressed);
void SliderMDEFFunction(short message, MenuRef menu, Rect* menuRect, Point hitPt, short* whichItem);
