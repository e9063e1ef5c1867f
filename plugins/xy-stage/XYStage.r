// The stage manager: its module descriptor (signature 'nxys', no menus; the window flag lets the
// application-starting message through, on which the stages are invited to register; idle time for the current
// stage's polling), its texts, the alert shown when the focus drive cannot be parked and the icon of the stage
// position in a layer's user data. The module's resources are numbered from its resource base, 11700.

resource 'MDIR' (11700) {
    ostype 'PLG+', ostype 'nxys', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 11700, word 11700
};
resource 'STR ' (11700) { "XY Stage" };

// The log line without a stage (1), the one with stages (2 + their number + 3), the palette's title (4), what the
// alert says when the focus drive cannot go to its safe position (8); for the points window the start of a new
// point's name (7), the titles of the point dialogs (10, 11), the start of placed points' names (12) and the texts
// of its grid and route commands (13-16).
resource 'STR#' (11700, "Stage texts", purgeable) {
    "No XY stage was found.";
    "Found ";
    " XY stage(s).";
    "XY Stage";
    "";
    "";
    "Point ";
    "The focus drive could not be moved to its safe position.";
    "";
    "Add a Stage Point";
    "Edit the Stage Point";
    "Placed";
    "Show Grid";
    "Hide Grid";
    "Show Route";
    "Hide Route";
};

// The names of the stage position in a captured layer's user data.
resource 'STR#' (11703, "User data", purgeable) {
    "Stage X";
    "Stage Y";
};

resource 'cicn' (11705) png "pictures/stage-position.png";

// Item 1 abandons the move, item 2 moves the stage with the objective where it is.
resource 'ALRT' (11700, purgeable) {
    {0, 0, 130, 420}, 11700,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (11700, purgeable) {
    {
        {98, 338, 118, 408}, button { enabled, "Cancel" };
        {98, 210, 118, 326}, button { enabled, "Move Anyway" };
        {12, 70, 86, 408}, staticText { disabled, "^0 Move the stage all the same, with the objective where it is?" };
    }
};

resource 'Estr' (11703, purgeable) { pstring "The XY stage could not be registered." };
resource 'Estr' (11705, purgeable) { pstring "There are no stored stage points." };
resource 'Estr' (11706, purgeable) { pstring "There is no stored stage point with that number." };
resource 'Estr' (11708, purgeable) { pstring "There is no stored stage point with that name." };
resource 'Estr' (11709, purgeable) { pstring "The stage task's settings are damaged or come from a newer version." };
resource 'Estr' (11710, purgeable) { pstring "Random points need an area with both a width and a height." };

// The stage map and the point list: the eight point markers (9 × 9 each, side by side), the stage position
// marker, the mark of a visible point, the map's background and the working area's frame.
resource 'PICT' (11703, purgeable) png "pictures/point-markers.png";
resource 'cicn' (11709, purgeable) png "pictures/stage-marker.png";
resource 'cicn' (11710, purgeable) png "pictures/visible-mark.png";
resource 'ppat' (134, "Map background", purgeable) png "pictures/map-background.png";
resource 'ppat' (11700, "Working area frame", purgeable) png "pictures/working-area-frame.png";

// The points window: the stored points beside the map of the stage's travel, with its own menu bar. Its submenu
// references are offset by 11600 (106: the stored positions, menu 11706).
resource 'WIND' (11700, purgeable) { {60, 40, 480, 700}, documentProc, invisible, goAway, 0, "Stage Points", noAutoCenter };
resource 'MBXR' (11701, "Points window") { word 11600, fill 6, word 3, word 11702, word 11704, word 11705 };
resource 'MENU' (11702, "Points") {
    11702, textMenuProc, allEnabled, enabled, "Points",
    {
        "Add Point…#11741", noIcon, "", noMark, plain;
        "Place Points…#11743", noIcon, "", noMark, plain;
        "Edit Point…#11755", noIcon, "", noMark, plain;
        "Delete Points#11742", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Show Points#11760", noIcon, "", noMark, plain;
        "Hide Points#11761", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Go To#11765", noIcon, 0x1B, 106, plain;
    }
};
resource 'MENU' (11704, "Sort") {
    11704, textMenuProc, allEnabled, enabled, "Sort",
    {
        "By Name#11746", noIcon, "", noMark, plain;
        "By X#11747", noIcon, "", noMark, plain;
        "By Y#11748", noIcon, "", noMark, plain;
        "By Style#11749", noIcon, "", noMark, plain;
        "By Colour#11750", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Along a Short Route#11762", noIcon, "", noMark, plain;
    }
};
resource 'MENU' (11705, "Stage") {
    11705, textMenuProc, allEnabled, enabled, "Stage",
    {
        "Minimum Corner Here#11751", noIcon, "", noMark, plain;
        "Maximum Corner Here#11752", noIcon, "", noMark, plain;
        "Whole Travel#11753", noIcon, "", noMark, plain;
        "Undo Working Area Change#11758", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Restrict Moves to the Working Area#11757", noIcon, "", noMark, plain;
        "Move into the Working Area#11754", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Hide Grid#11756", noIcon, "", noMark, plain;
        "Show Route#11763", noIcon, "", noMark, plain;
        "Follow the Stage#11764", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Park the Focus During Moves#11703", noIcon, "", noMark, plain;
        "Calibrate#11701", noIcon, "", noMark, plain;
    }
};
resource 'MENU' (11706, "Stored positions") {
    11706, textMenuProc, allEnabled, enabled, "Go To",
    {
    }
};

// Button 1 deletes the selected points.
resource 'ALRT' (11701, purgeable) {
    {0, 0, 120, 380}, 11701,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};
resource 'DITL' (11701, purgeable) {
    {
        {88, 290, 108, 368}, button { enabled, "Delete" };
        {88, 200, 108, 278}, button { enabled, "Cancel" };
        {12, 70, 76, 368}, staticText { disabled, "Delete the selected stage points? This cannot be undone." };
    }
};

// ---- The point dialogs -------------------------------------------------------------------------------------------

// Adding (11704) and editing (11705) a stored point: its name (4), x (6) and y (8) in micrometres, the colour
// swatch (10), the style picker (13) and the frame round them (14). The caller's title is ^0.
resource 'DLOG' (11704, "Add point") {
    {0, 0, 222, 330}, movableDBoxProc, invisible, noGoAway, 0, 11704, "Stage Point", alertPositionParentWindow
};

resource 'DLOG' (11705, "Edit point") {
    {0, 0, 222, 330}, movableDBoxProc, invisible, noGoAway, 0, 11704, "Stage Point", alertPositionParentWindow
};

resource 'DITL' (11704, purgeable) {
    {
        {186, 245, 206, 315}, button { enabled, "OK" };           // 1
        {186, 160, 206, 235}, button { enabled, "Cancel" };       // 2
        {10, 15, 26, 315}, staticText { disabled, "^0" };         // 3
        {46, 100, 62, 305}, editText { enabled, "" };             // 4: name
        {46, 22, 62, 95}, staticText { disabled, "Name:" };       // 5
        {76, 100, 92, 170}, editText { enabled, "" };             // 6: x
        {76, 22, 92, 95}, staticText { disabled, "X (\xB5m):" };  // 7
        {104, 100, 120, 170}, editText { enabled, "" };           // 8: y
        {104, 22, 120, 95}, staticText { disabled, "Y (\xB5m):" };// 9
        {86, 245, 110, 305}, userItem { enabled };                // 10: colour
        {76, 190, 92, 240}, staticText { disabled, "Colour:" };   // 11
        {136, 22, 152, 95}, staticText { disabled, "Style:" };    // 12
        {128, 100, 160, 305}, userItem { enabled };               // 13: style
        {36, 10, 172, 320}, userItem { disabled };                // 14: frame
    }
};

// Placing points: how many (4), at random (6) or in a grid (7), over the whole travel (8) or the working area
// (9), the style picker (11), the colour swatch (14), the frame round the radio buttons (15), clipped round its
// title (13), and the name prefix (16).
resource 'DLOG' (11706, "Place points") {
    {0, 0, 270, 340}, movableDBoxProc, invisible, noGoAway, 0, 11706, "Place Points", alertPositionParentWindow
};

resource 'DITL' (11706, purgeable) {
    {
        {236, 255, 256, 325}, button { enabled, "OK" };                          // 1
        {236, 170, 256, 245}, button { enabled, "Cancel" };                      // 2
        {14, 15, 30, 130}, staticText { disabled, "Points to place:" };          // 3
        {14, 135, 30, 195}, editText { enabled, "" };                            // 4: count
        {42, 15, 58, 130}, staticText { disabled, "Name prefix:" };              // 5
        {92, 22, 110, 160}, radioButton { enabled, "At random" };                // 6
        {114, 22, 132, 160}, radioButton { enabled, "In a grid" };               // 7
        {92, 170, 110, 322}, radioButton { enabled, "Over the whole travel" };   // 8
        {114, 170, 132, 322}, radioButton { enabled, "In the working area" };    // 9
        {164, 15, 180, 70}, staticText { disabled, "Style:" };                   // 10
        {156, 75, 188, 283}, userItem { enabled };                               // 11: style
        {202, 15, 218, 70}, staticText { disabled, "Colour:" };                  // 12
        {70, 20, 86, 96}, staticText { disabled, "Placement" };                  // 13
        {198, 75, 222, 135}, userItem { enabled };                               // 14: colour
        {78, 10, 142, 330}, userItem { disabled };                               // 15: frame
        {42, 135, 58, 325}, editText { enabled, "" };                            // 16: prefix
    }
};

// What a point dialog says of a field that holds no number.
resource 'STR#' (11704, "Point dialog texts", purgeable) {
    "The x position must be a number of micrometres.";
    "The y position must be a number of micrometres.";
    "The number of points must be a whole number from 0 to 9999.";
};

// The stage palette: its icon, its menu bar (the stages, the stored positions to go to, the stage commands), the
// device menu's first items, the joystick's well and knob, and the button that stores the stage position.
resource 'cicn' (11700) png "pictures/stage-position.png";
resource 'MBXR' (11700, "Stage palette") { word 0, fill 6, word 3, word 11708, word 11701, word 11707 };
resource 'MENU' (11708, "Stage devices") {
    11708, textMenuProc, allEnabled, enabled, "Stage",
    {
    }
};
resource 'MENU' (11701, "Go to position") {
    11701, textMenuProc, allEnabled, enabled, "Go To",
    {
    }
};
resource 'MENU' (11707, "Stage commands") {
    11707, textMenuProc, allEnabled, enabled, "Options",
    {
        "Calibrate Stage#11701", noIcon, "", noMark, plain;
        "Show Points Window#11702", noIcon, "", noMark, plain;
        "Park the Focus During Moves#11703", noIcon, "", noMark, plain;
    }
};
resource 'STR#' (11702, "Device menu", purgeable) {
    "No Stage";
    "-";
};
resource 'PICT' (11700, purgeable) png "pictures/joystick-well.png";
resource 'PICT' (11701, purgeable) png "pictures/joystick-knob.png";
resource 'PICT' (11702, purgeable) png "pictures/joystick-knob-pressed.png";
resource 'cicn' (11701) png "pictures/add-point.png";
resource 'cicn' (11702) png "pictures/add-point-pressed.png";
resource 'cicn' (11703) png "pictures/add-point.png";
resource 'cicn' (11704) png "pictures/add-point-pressed.png";

// The move task's set-up panel in the task runner: one radio button a mode, each with its parameter fields
// (parameter 1 the point's number, 2 its name, 3 and 4 the position), and the stored points to choose from.
resource 'MENU' (11720, "Task points") { 11720, textMenuProc, allEnabled, enabled, "", {} };
resource 'CNTL' (11720, "Task points") { {0, 0, 20, 200}, 1, visible, 0, 11720, popupMenuProc, 0, "" };
resource 'DITL' (11720, "Move task") {
    {
        {0, 0, 0, 0}, staticText { disabled, "" }; // 1
        {10, 10, 26, 200}, radioButton { enabled, "Absolute position" }; // 2
        {32, 60, 48, 140}, editText { enabled, "$Auto/I/3/number/0" }; // 3: x
        {32, 200, 48, 280}, editText { enabled, "$Auto/I/4/number/0" }; // 4: y
        {32, 30, 48, 55}, staticText { disabled, "X:" }; // 5
        {32, 170, 48, 195}, staticText { disabled, "Y:" }; // 6
        {60, 10, 76, 200}, radioButton { enabled, "Stored point number" }; // 7
        {60, 210, 76, 280}, editText { enabled, "$Auto/I/1/number/1" }; // 8
        {88, 10, 104, 200}, radioButton { enabled, "This stored point" }; // 9
        {86, 210, 106, 410}, control { enabled, 11720 }; // 10
        {116, 10, 132, 200}, radioButton { enabled, "The stored point named" }; // 11
        {116, 210, 132, 410}, editText { enabled, "$Auto/I/2/string" }; // 12
    }
};
