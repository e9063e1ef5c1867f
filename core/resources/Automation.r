// The automation engine's own texts: the alert of a task without settings, the built-in tasks' names, groups
// and menus. (The split task shares the layer palette's channel names and colour ramps.)

resource 'ALRT' (9519, purgeable) {
    {0, 0, 110, 428}, 9519,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (9519, purgeable) {
    {
        {78, 346, 98, 416}, button { enabled, "OK" };
        {12, 68, 64, 416}, staticText { disabled, "This task has no settings to set up." };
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

// The standard set-up dialog of a task. The task's rows are placed from the top down; the separator and the
// buttons then move below the last row and the window grows by as much.
resource 'DLOG' (9530, "Task setup") {
    {0, 0, 72, 380}, movableDBoxProc, invisible, noGoAway, 0, 9530, "Setup task", noAutoCenter
};

resource 'DITL' (9530) {
    {
        {36, 290, 56, 360}, button { enabled, "OK#100" };                      // 1
        {36, 210, 56, 280}, button { enabled, "Cancel#101" };                  // 2
        {36, 19, 56, 149}, button { enabled, "New Variable…#9600" };           // 3
        {20, 19, 21, 361}, userItem { disabled };                              // 4 the separator
    }
};

// The name of a variable that is not in the sequence yet, for an output's "Custom..." entry.
resource 'DLOG' (9506, "Custom variable") {
    {0, 0, 112, 340}, movableDBoxProc, invisible, noGoAway, 0, 9506, "Custom Variable", noAutoCenter
};

resource 'DITL' (9506) {
    {
        {78, 250, 98, 320}, button { enabled, "OK#100" };                      // 1
        {78, 170, 98, 240}, button { enabled, "Cancel#101" };                  // 2
        {16, 20, 32, 320}, staticText { disabled, "Name of the variable for the result:" }; // 3
        {42, 20, 58, 320}, editText { enabled, "" };                           // 4
    }
};

// The variable menus that 'DITL' panels get beside their marked fields: an output's menu takes the field's
// place, an input's sits at the field's right end.
resource 'DITL' (9504, purgeable) {
    {
        {0, 0, 20, 160}, control { enabled, 9504 };
    }
};

resource 'DITL' (9505, purgeable) {
    {
        {0, 0, 20, 22}, control { enabled, 9505 };
    }
};

resource 'CNTL' (9504, "Output variable") { {0, 0, 20, 160}, 0, visible, 0, 9504, popupMenuProc, 0, "" };
resource 'CNTL' (9505, "Input variables") { {0, 0, 20, 22}, 0, visible, 0, 9505, popupMenuProc, 0, "" };

resource 'MENU' (9504, "Output variable") {
    9504, textMenuProc, allEnabled, enabled, "", { "None", noIcon, noKey, noMark, plain; }
};

resource 'MENU' (9505, "Input variables") {
    9505, textMenuProc, allEnabled, enabled, "", { }
};

// The descriptions of the built-in tasks' rows: the spatial calibration, the select-palette and the target
// window name tasks.
resource 'STR#' (170, "Spatial calibration task", purgeable) {
    "Apply the saved spatial calibration:";
};

resource 'STR#' (171, "Select palette task", purgeable) {
    "Bring this palette to the top:";
};

resource 'STR#' (172, "Target window name task", purgeable) {
    "Put the name of the target image window into:";
};

// The names of the descriptive user data that tasks set and read on a layer, in the order of their parameters.
resource 'STR#' (10505, "User data fields", purgeable) {
    "Keywords";
    "Channel";
    "Timepoint";
    "Microscope";
    "Camera";
    "Wavelength";
    "Z Position";
    "Z Step";
    "Created by";
    "Supervisor Name";
    "Description";
    "Microscope Serial No";
    "Microscope Objective";
};

// The sub-folder of the user's (else the application's) folder that holds task sequences.
resource 'STR#' (9517, "Sequence folders", purgeable) {
    "Sequences";
};
