/*
 * Defines the shared font numbers and sizes with their starting values.
 */
#include "views/ApplicationFonts.h"

short gAppFontID = 3;
short gAppFontSize = 9;
short gDialogFontID = 3;
short gDialogFontSize = 9;
