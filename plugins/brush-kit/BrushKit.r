// The brush-kit plug-in: its module descriptor, the undo names of its tools and the alert of a fill with
// nothing to fill. The module's resources are numbered from its resource base, 2600.

// No menus; the window flag lets the application-starting message through.
resource 'MDIR' (2600) {
    ostype 'PLG+', ostype 'pTOL', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 2600, word 2600
};
resource 'STR ' (2600) { "Brush Kit" };

resource 'STR#' (2600, "Undo names", purgeable) {
    "Pencil"; // 1
    "Paintbrush"; // 2
    "Airbrush"; // 3
    "Eraser"; // 4
    "Paint Bucket"; // 5
    "Syringe"; // 6
    "Line"; // 7
    "Text"; // 8
    "Shape"; // 9: the rectangles, ovals, polygons and the density-calibration stamp
    "Rubber Stamp"; // 10
};

resource 'ALRT' (2603, purgeable) {
    {0, 0, 110, 400}, 2603,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (2603, purgeable) {
    {
        {78, 318, 98, 388}, button { enabled, "OK" };
        {12, 68, 64, 388}, staticText { disabled, "There is nothing to fill there: the area under the click could not be found." };
    }
};
