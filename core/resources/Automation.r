// The automation engine's own texts: the alert of a task without settings, the built-in tasks' names, groups
// and menus. (The split task shares the layer palette's channel names and colour ramps.)

resource 'ALRT' (9519, purgeable) {
    {0, 0, 110, 380}, 9519,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (9519, purgeable) {
    {
        {78, 298, 98, 368}, button { enabled, "OK" };
        {12, 20, 64, 368}, staticText { disabled, "This task has no settings to set up." };
    }
};

// The module that offers the built-in tasks.
resource 'STR ' (400, purgeable) { "Quorvex" };

// The built-in tasks' names, item n for task n (there is no task 21).
resource 'STR#' (168, "Task names", purgeable) {
    "Invert Selected Layers";
    "Apply Spatial Calibration";
    "Flip Selected Layers";
    "Split RGB Layers";
    "Bring Palette to Top";
    "Set Layer User Data";
    "Spatial Calibration Dialog";
    "Edit Palette Dialog";
    "Contrast Enhancement Dialog";
    "Change Depth Dialog";
    "Resize Dialog";
    "Depth and Palette Dialog";
    "Get Target Window Name";
    "Complement Selection";
    "Expand Selection";
    "Shrink Selection";
    "Outline Selection";
    "Simplify Selection";
    "Smooth Selection";
    "Shrink Selection Around Contents";
    "";
    "Crop to Selection";
    "Set Layer Information";
    "Side by Side Images";
    "Move Selected Layers";
    "Copy Selected Layers";
};

// The groups of the built-in tasks: 'LAYR', 'SCAL', 'XTRA', 'DLOG', 'TRGT'; then 'MROI'.
resource 'STR#' (9502, "Task groups", purgeable) {
    "Layers";
    "Calibration";
    "Extras";
    "Dialogs";
    "Target";
};

resource 'STR#' (169, "Selection task group", purgeable) {
    "Selection";
};

resource 'MENU' (700, "Invert") {
    700, textMenuProc, allEnabled, enabled, "Invert",
    {
        "Image Values", noIcon, noKey, noMark, plain;
        "Colour Tables of 8-Bit Layers", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (701, "Flip") {
    701, textMenuProc, allEnabled, enabled, "Flip",
    {
        "Upside Down", noIcon, noKey, noMark, plain;
        "Left to Right", noIcon, noKey, noMark, plain;
    }
};
