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

// The log line without a stage (1), the one with stages (2 + their number + 3), the palette's title (4), and
// what the alert says when the focus drive cannot go to its safe position (8).
resource 'STR#' (11700, "Stage texts", purgeable) {
    "No XY stage was found.";
    "Found ";
    " XY stage(s).";
    "XY Stage";
    "";
    "";
    "";
    "The focus drive could not be moved to its safe position.";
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
        {12, 20, 86, 408}, staticText { disabled, "^0 Move the stage all the same, with the objective where it is?" };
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
