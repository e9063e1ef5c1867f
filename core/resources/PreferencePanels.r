// The descriptors of the application's own preference panels: icon, record id, item list, item base and count
// (filled in when the panel is shown), record type, attributes and the name under the icon.
resource 'pDSC' (129, "Colours") $"0081 0080 050A 0000 0000 4B56 5050 0000 0000 0743 6F6C 6F75 7273 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'pDSC' (130, "New Windows") $"0082 0080 0514 0000 0000 6E57 696E 0000 0000 0B4E 6577 2057 696E 646F 7773 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'pDSC' (131, "Palettes") $"0083 0080 051E 0000 0000 5041 4C2A 0000 0000 0850 616C 6574 7465 7300 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'pDSC' (138, "Time Display") $"008A 0080 0564 0000 0000 5449 4D70 0000 0000 0C54 696D 6520 4469 7370 6C61 7900 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";

// The preferences dialog: OK, Cancel, the panel list and the panel area, which each panel's items are laid out
// from.
resource 'DLOG' (520, "Preferences", purgeable) {
    {60, 60, 400, 560}, movableDBoxProc, invisible, noGoAway, 0, 520, "Preferences", noAutoCenter
};

resource 'DITL' (520, purgeable) {
    {
        {306, 410, 326, 488}, button { enabled, "OK" };
        {306, 320, 326, 398}, button { enabled, "Cancel" };
        {12, 12, 292, 112}, userItem { enabled };
        {12, 130, 290, 488}, userItem { disabled };
    }
};

// The panels' items, from the panel area's top left corner.
resource 'DITL' (1290, purgeable) {
    {
        {10, 10, 28, 340}, staticText { disabled, "Colours of the tool bar and of selections" };
    }
};

resource 'DITL' (1300, purgeable) {
    {
        {10, 10, 28, 340}, staticText { disabled, "Size and depth of new images" };
    }
};

resource 'DITL' (1310, purgeable) {
    {
        {10, 10, 28, 340}, staticText { disabled, "Arrangement and depth of the palettes" };
    }
};

resource 'DITL' (1380, purgeable) {
    {
        {10, 10, 28, 340}, radioButton { enabled, "Hours, minutes, seconds and microseconds" };
        {32, 10, 50, 340}, radioButton { enabled, "Hours, minutes, seconds and milliseconds" };
        {54, 10, 72, 340}, radioButton { enabled, "Hours, minutes and seconds" };
        {76, 10, 94, 340}, radioButton { enabled, "Date, hours and minutes" };
    }
};
