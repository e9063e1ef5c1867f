// The AxioCam camera plug-in: its module descriptor (no menus, windows or idle time), its one grabber and its
// texts, menus and alerts, numbered from its resource base 25800.

resource 'MDIR' (25800) {
    ostype 'PLG+', ostype 'AXIO', word 0, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 25800, word 25800
};
resource 'STR ' (25800) { "AxioCam Camera" };

// One grabber: number 1, named by 'STR ' 25801, no flags, maker 'ZEIS', card 'AXIO'.
resource 'FGRB' (25800) $"0000 0000 0000 0000 0001 0001 64C9 0000 0000 0000 5A45 4953 4158 494F";
resource 'STR ' (25801) { "Zeiss AxioCam" };

// The camera's log line (%1 its kind, %2 and %3 its type and serial number), the kinds, the black reference's
// progress.
resource 'STR#' (25800, "AxioCam texts", purgeable) {
    "AxioCam: %1 camera, type %2, serial number %3.";
    "monochrome";
    "colour";
    "Computing the black reference";
};

resource 'STR#' (25802, "AxioCam names", purgeable) {
    "Resolution";
    "Colour Depth";
    "Sharpen";
    "Binning";
    "White Balance";
    "Reset White Balance";
    "Black Reference";
};

// The words after a resolution of each scan mode from 1.
resource 'STR#' (25803, "AxioCam scan modes", purgeable) {
    " (fast)";
    " (colour co-site sampling)";
    " (micro-scanning)";
    " (micro-scanning, fast)";
    " (high resolution)";
};

// The resolution state: its description (%1 the state's name, %2 the size) and the strategy's name.
resource 'STR#' (25804, "AxioCam states", purgeable) {
    "%1: %2";
    "AxioCam Resolution";
};

resource 'MENU' (25800, "Resolution") { 25800, textMenuProc, allEnabled, enabled, "Resolution", { } };
resource 'MENU' (25801, "Depth") {
    25801, textMenuProc, allEnabled, enabled, "Colour Depth",
    {
        "Colour (42 bits)", noIcon, noKey, noMark, plain;
        "Monochrome (14 bits)", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (25802, "Binning") {
    25802, textMenuProc, allEnabled, enabled, "Binning",
    {
        "1 x 1", noIcon, noKey, noMark, plain;
        "2 x 2", noIcon, noKey, noMark, plain;
        "3 x 3", noIcon, noKey, noMark, plain;
        "4 x 4", noIcon, noKey, noMark, plain;
        "5 x 5", noIcon, noKey, noMark, plain;
    }
};

// A failure told by the module: with its text (^0) and number (^1), or with its number only.
resource 'ALRT' (25800, purgeable) {
    {0, 0, 156, 428}, 25800,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (25800, purgeable) {
    {
        {124, 346, 144, 416}, button { enabled, "OK" };
        {12, 68, 96, 416}, staticText { disabled, "^0" };
        {100, 68, 116, 416}, staticText { disabled, "Error number ^1." };
    }
};

resource 'ALRT' (25801, purgeable) {
    {0, 0, 120, 428}, 25801,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (25801, purgeable) {
    {
        {88, 346, 108, 416}, button { enabled, "OK" };
        {12, 68, 76, 416}, staticText { disabled, "The AxioCam met an error that has no explanation (error ^0)." };
    }
};

// The black reference is asked for first: the camera's shutter must be closed.
resource 'ALRT' (25803, purgeable) {
    {0, 0, 120, 428}, 25803,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (25803, purgeable) {
    {
        {88, 346, 108, 416}, button { enabled, "Compute" };
        {88, 264, 108, 334}, button { enabled, "Cancel" };
        {12, 68, 76, 416}, staticText { disabled, "Close the light path to the camera, then compute its black reference." };
    }
};

resource 'Estr' (25802, purgeable) { pstring "The acquisition was stopped." };
resource 'Estr' (25803, purgeable) { pstring "The AxioCam did not deliver its frame in time; the acquisition was given up." };
resource 'Estr' (25812, purgeable) { pstring "The AxioCam library was given a value the camera does not offer." };
resource 'Estr' (25813, purgeable) { pstring "The AxioCam is not open." };
resource 'Estr' (25816, purgeable) { pstring "The frame buffer is too small for the camera's frame." };
resource 'Estr' (25840, purgeable) { pstring "White balance needs light in every colour of the measured area." };
resource 'Estr' (-2801, purgeable) { pstring "The AxioCam camera library could not be loaded." };
