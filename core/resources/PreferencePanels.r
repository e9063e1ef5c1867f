// The descriptors of the application's own preference panels: icon, record id, item list, item base and count
// (filled in when the panel is shown), record type, attributes and the name under the icon.
resource 'pDSC' (129, "Colours") $"0081 0080 050A 0000 0000 4B56 5050 0000 0000 0743 6F6C 6F75 7273 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'pDSC' (130, "New Windows") $"0082 0080 0514 0000 0000 6E57 696E 0000 0000 0B4E 6577 2057 696E 646F 7773 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'pDSC' (131, "Palettes") $"0083 0080 051E 0000 0000 5041 4C2A 0000 0000 0850 616C 6574 7465 7300 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'pDSC' (133, "Owner") $"0085 0080 0532 0000 0000 5265 6769 0000 0000 054F 776E 6572 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'pDSC' (136, "Users") $"0088 0080 0550 0000 0000 554C 4F47 0000 0000 0555 7365 7273 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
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
        {8, 8, 150, 350}, userItem { disabled };                                         // 1: group frame
        {20, 20, 36, 330}, staticText { disabled, "Outline of selections:" };             // 2
        {44, 20, 66, 130}, userItem { enabled };                                         // 3: foreground colour
        {172, 200, 194, 300}, userItem { enabled };                                      // 4: window background
        {76, 20, 98, 130}, userItem { enabled };                                         // 5: background colour
        {44, 170, 98, 330}, userItem { enabled };                                        // 6: outline example
        {108, 20, 140, 330}, staticText { disabled, "Click the example to change the outline's pattern." }; // 7
        {174, 20, 192, 190}, staticText { disabled, "Background of image windows:" };   // 8
    }
};

resource 'DITL' (1300, purgeable) {
    {
        {8, 10, 24, 340}, staticText { disabled, "Size of a new image" };                 // 1
        {250, 10, 268, 340}, checkBox { enabled, "Centre new windows on the screen" };   // 2
        {60, 30, 76, 85}, staticText { disabled, "Width:" };                             // 3
        {30, 10, 48, 170}, radioButton { enabled, "Standard size:" };                   // 4: don't ask
        {60, 90, 76, 150}, editText { enabled, "" };                                     // 5: width
        {86, 90, 102, 150}, editText { enabled, "" };                                    // 6: height
        {86, 30, 102, 85}, staticText { disabled, "Height:" };                           // 7
        {116, 10, 132, 340}, staticText { disabled, "Depth of a new image" };            // 8
        {138, 10, 156, 340}, radioButton { enabled, "Depth of the main screen" };        // 9
        {162, 10, 180, 100}, radioButton { enabled, "Depth:" };                          // 10
        {161, 105, 181, 320}, control { enabled, 1300 };                                 // 11: depths
        {60, 156, 76, 210}, staticText { disabled, "pixels" };                           // 12
        {86, 156, 102, 210}, staticText { disabled, "pixels" };                          // 13
        {196, 10, 214, 340}, checkBox { enabled, "Show rulers in new image windows" };   // 14
        {30, 180, 48, 340}, radioButton { enabled, "Ask for the size" };                 // 15
        {58, 215, 78, 345}, control { enabled, 1301 };                                   // 16: standard sizes
        {226, 10, 244, 340}, checkBox { enabled, "Open new windows in front" };          // 17
    }
};

resource 'CNTL' (1300, "Depth") { {161, 105, 181, 320}, 0, visible, 0, 1300, popupMenuProc, 0, "" };

// Items 1 to 8 stand for the depths 1, 2 grey, 4 grey, 4, 8 grey, 8, 16 and 32.
resource 'MENU' (1300, "Depths") {
    1300, textMenuProc, allEnabled, enabled, "Depth",
    {
        "Black and white", noIcon, noKey, noMark, plain;
        "4 greys", noIcon, noKey, noMark, plain;
        "16 greys", noIcon, noKey, noMark, plain;
        "16 colours", noIcon, noKey, noMark, plain;
        "256 greys", noIcon, noKey, noMark, plain;
        "256 colours", noIcon, noKey, noMark, plain;
        "Thousands of colours", noIcon, noKey, noMark, plain;
        "Millions of colours", noIcon, noKey, noMark, plain;
    }
};

resource 'CNTL' (1301, "Standard size") { {58, 215, 78, 345}, 0, visible, 0, 1301, popupMenuProc, 0, "" };

// Entries 1-7 follow 'VSIZ' 128; 8 is the live video frame.
resource 'MENU' (1301, "Standard sizes") {
    1301, textMenuProc, allEnabled, enabled, "Size",
    {
        "160 x 120", noIcon, noKey, noMark, plain;
        "320 x 240", noIcon, noKey, noMark, plain;
        "640 x 480", noIcon, noKey, noMark, plain;
        "768 x 576", noIcon, noKey, noMark, plain;
        "800 x 600", noIcon, noKey, noMark, plain;
        "1024 x 768", noIcon, noKey, noMark, plain;
        "1280 x 1024", noIcon, noKey, noMark, plain;
        "Video frame", noIcon, noKey, noMark, plain;
    }
};

resource 'DITL' (1310, purgeable) {
    {
        {30, 20, 48, 330}, radioButton { enabled, "Icons in a row" };                      // 1
        {52, 20, 70, 330}, radioButton { enabled, "Icons in a column" };                   // 2
        {74, 20, 92, 330}, radioButton { enabled, "Icons in a square" };                   // 3
        {10, 20, 26, 330}, staticText { disabled, "Arrangement of iconised palettes:" };  // 4
        {4, 8, 102, 350}, userItem { disabled };                                          // 5: group frame
        {126, 120, 146, 330}, control { enabled, 1310 };                                  // 6: depths
        {128, 20, 144, 115}, staticText { disabled, "Depth:" };                           // 7
        {162, 20, 180, 190}, checkBox { enabled, "Background pattern:" };               // 8
        {160, 200, 182, 300}, userItem { enabled };                                       // 9: pattern box
        {114, 8, 196, 350}, userItem { disabled };                                        // 10: group frame
    }
};

resource 'CNTL' (1310, "Palette depth") { {126, 120, 146, 330}, 0, visible, 0, 1310, popupMenuProc, 0, "" };

resource 'MENU' (1310, "Palette depths") {
    1310, textMenuProc, allEnabled, enabled, "Depth",
    {
        "16 colours", noIcon, noKey, noMark, plain;
        "256 colours", noIcon, noKey, noMark, plain;
        "Thousands of colours", noIcon, noKey, noMark, plain;
        "Millions of colours", noIcon, noKey, noMark, plain;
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

// The other two patterns the selection outline may take (the first is the marching ants).
resource 'PAT ' (129, "Checked ants", purgeable) $"CCCC3333CCCC3333";
resource 'PAT ' (130, "Dashed ants", purgeable) $"F0F0F0F00F0F0F0F";

// The owner panel: who owns this installation, the log-in options and the panel's lock.
resource 'DITL' (1330, purgeable) {
    {
        {18, 110, 34, 330}, editText { enabled, "" };                                   // 1: user name
        {44, 110, 60, 330}, editText { enabled, "" };                                   // 2: organisation
        {18, 20, 34, 105}, staticText { disabled, "Name:" };                            // 3
        {44, 20, 60, 105}, staticText { disabled, "Organisation:" };                    // 4
        {6, 8, 72, 350}, userItem { disabled };                                          // 5: group frame
        {100, 20, 118, 330}, checkBox { enabled, "Guests may log in" };                  // 6
        {122, 40, 140, 330}, checkBox { enabled, "Guests need a password" };            // 7
        {144, 20, 162, 330}, checkBox { enabled, "Ask who is working at start-up" };    // 8
        {76, 14, 92, 330}, staticText { disabled, "Logging in:" };                      // 9
        {176, 20, 194, 330}, checkBox { enabled, "Check for a newer version" };         // 10
        {236, 20, 256, 120}, button { enabled, "Unlock" };                              // 11
        {12, 104, 66, 336}, userItem { disabled };                                       // 12: locked look
        {236, 170, 256, 330}, button { enabled, "Set Password" };                       // 13
        {94, 8, 170, 350}, userItem { disabled };                                        // 14: group frame
    }
};

// The users panel: the people who log in, each with a name and an optional password.
resource 'DITL' (1360, purgeable) {
    {
        {236, 20, 256, 100}, button { enabled, "New" };                                 // 1
        {236, 110, 256, 190}, button { enabled, "Delete" };                             // 2
        {10, 20, 190, 240}, userItem { enabled };                                        // 3: the list
        {204, 80, 220, 240}, editText { enabled, "" };                                  // 4: the name
        {236, 200, 256, 330}, button { enabled, "Set Password" };                       // 5
        {204, 20, 220, 75}, staticText { disabled, "Name:" };                           // 6
    }
};
