#pragma once

// The application's own panels of the preferences dialog, as panel handlers, and the read side through which the
// rest of the system uses their records: new image windows ('nWin'), palettes ('PAL*') and the time display; the
// colour record ('KVPP') is read through ColourPreference.h. A handler answers the panel messages of the plug-in seam
// (PlugInPrefsHandler.h): 0 describe, 1 enter, 2 item hit, 3 leave, 4 make the default record, 5 record saved.

#include "foundation/Preferences.h"
#include "toolbox/ui/Dialogs.h"

// Whether the New command asks for the size of a new image; the new-window panel sets it as it is clicked.
extern Boolean gAskNewEnabled;
// The palettes' background pattern index chosen in the palette panel while it is shown.
extern SInt16 gCurBkPatIndex;
// The sizes of the records each handler makes.
enum : Size { kNewWindowPrefSize = 26, kPalettePrefSize = 16, kTimePrefSize = 36 };

// Message 4 stores the new record through data (a Handle*), answering -108 when memory is short; message 0 fills
// the descriptor at data (a prefInfo*) and answers its error; the other messages need the panel's items in
// dialog, relative to the item base.
short WindowPrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data);
short ColourPrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data);
short PalettePrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data);
short TimePrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data);

// The new-window panel's depth pop-up: item 1-8 to (bit depth, depth code), and a stored code back to its item
// (0 when no item shows it).
struct NewImageDepth {
    SInt16 depth;
    SInt16 code;
};
NewImageDepth DepthOfItem(short item);
short ItemOfDepthCode(SInt16 code);

// Applies the stored time-display option, or option 2 without a record.
void ReadTimePrefs();
