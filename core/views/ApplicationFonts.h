#pragma once

// The application's text fonts: the one its windows draw their text in and the one of its dialogs, each a font
// number and a size in points. Font 3 at 9 points until the application loads its own at start-up.

extern short gAppFontID;
extern short gAppFontSize;
extern short gDialogFontID;
extern short gDialogFontSize;
