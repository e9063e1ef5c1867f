// The Snapper camera plug-in: its module descriptor (no menus, windows or idle time), its grabber list (the DIG-16
// board) and its texts, numbered from its resource base 16500.

resource 'MDIR' (16500) {
    ostype 'PLG+', ostype 'SNAP', word 0, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 16500, word 16500
};
resource 'STR ' (16500) { "Snapper Camera" };

// Three grabbers, maker 'ASL ': 1 the DIG-16 (card 'DG16'), 2 the Snapper-24 ('SN24'), 3 the Snapper-8 ('SNP8'),
// named by 'STR ' 16501 to 16503, no flags.
resource 'FGRB' (16500) $"0000 0000 0000 0000 0003 0001 4075 0000 0000 0000 4153 4C20 4447 3136"
    $"0002 4076 0000 0000 0000 4153 4C20 534E 3234 0003 4077 0000 0000 0000 4153 4C20 534E 5038";
resource 'STR ' (16501) { "Snapper DIG-16" };
resource 'STR ' (16502) { "Snapper-24" };
resource 'STR ' (16503) { "Snapper-8" };

// A failure told by the module: with its text (^0) and number (^1), or with its number only.
resource 'ALRT' (16500, purgeable) {
    {0, 0, 156, 428}, 16500,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};
resource 'DITL' (16500, purgeable) {
    {
        {124, 346, 144, 416}, button { enabled, "OK" };
        {12, 68, 96, 416}, staticText { disabled, "^0" };
        {100, 68, 116, 416}, staticText { disabled, "Error number ^1." };
    }
};
resource 'ALRT' (16501, purgeable) {
    {0, 0, 120, 428}, 16501,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};
resource 'DITL' (16501, purgeable) {
    {
        {88, 346, 108, 416}, button { enabled, "OK" };
        {12, 68, 76, 416}, staticText { disabled, "The Snapper board or its camera met an error (error ^0)." };
    }
};

// Item 1: a board library error (%1 its message, %2 its number, %3 the library function).
resource 'STR#' (16500, "Snapper texts", purgeable) {
    "Snapper board library error %2 in %3: %1";
};

// The DIG-16 camera models, item = model id.
resource 'STR#' (16501, "DIG-16 cameras", purgeable) {
    "Hamamatsu C4742"; "Hamamatsu C4880"; "Hamamatsu C4742-95"; "Digital camera, type 3"; "Digital camera, type 4";
    "Digital camera, type 5"; "Digital camera, type 7"; "Digital camera, type 8"; "Digital camera, type 9";
    "Digital camera, type 10"; "Xillix camera"; "Hamamatsu C4880-9x"; "Xillix PMI camera"; "Coolview-12";
    "Hamamatsu C4880-0x"; "Hamamatsu C4742 colour"; "Hamamatsu C4880-9x (second head)"; "Hamamatsu C4742-98";
    "Hamamatsu ORCA-ER";
};

// Labels: the reset button (1), binning (2), the stream transfer's title (4) and message (5), the firmware line
// (6), the levels default button (7), the C4880-0x's cooling off (8), the colour camera's automatic balance button
// (9), the scan speed (10) and external trigger (11) check boxes, the trigger control (12), the C4742-98's
// slow-scan gain (13), the ORCA-ER light mode (14).
resource 'STR#' (16504, "Snapper labels", purgeable) {
    "Reset Camera"; "Binning"; ""; "Snapper stream"; "Moving the captured frames into layers";
    "Hamamatsu camera firmware version "; "Default Levels"; "Off"; "Auto Balance"; "High Speed Scan";
    "External Trigger";
    "Trigger"; "Slow Scan Gain"; "Light Mode";
};

// The ORCA-ER light-mode state: the strategy's name (1), the description (2) and the two modes' words (3 high, 4 low).
resource 'STR#' (16513, "ORCA-ER light mode", purgeable) {
    "ORCA-ER Light Mode"; "light mode %1"; "high light"; "low light";
};
resource 'MENU' (16501, "Slow-scan gain") {
    16501, textMenuProc, allEnabled, enabled, "Slow Scan Gain",
    {
        "Gain 1", noIcon, noKey, noMark, plain;
        "Gain 2", noIcon, noKey, noMark, plain;
        "Gain 3", noIcon, noKey, noMark, plain;
        "Gain 4", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (16513, "Light mode") {
    16513, textMenuProc, allEnabled, enabled, "Light Mode",
    {
        "Low Light", noIcon, noKey, noMark, plain;
        "High Light", noIcon, noKey, noMark, plain;
    }
};

// The C4742-95's binnings (item 2 is none) and readout widths, item = width mode.
resource 'MENU' (16506, "C4742-95 binning") {
    16506, textMenuProc, allEnabled, enabled, "Binning:",
    {
        "1 x 1", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "2 x 2", noIcon, noKey, noMark, plain;
        "4 x 4", noIcon, noKey, noMark, plain;
        "8 x 8", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (16507, "C4742-95 width") {
    16507, textMenuProc, allEnabled, enabled, "Width:",
    {
        "1024 pixels", noIcon, noKey, noMark, plain;
        "1280 pixels", noIcon, noKey, noMark, plain;
    }
};

// The C4880's binnings, item = 1 + the power of two.
resource 'MENU' (16500, "C4880 binning") {
    16500, textMenuProc, allEnabled, enabled, "Binning:",
    {
        "1 x 1", noIcon, noKey, noMark, plain;
        "2 x 2", noIcon, noKey, noMark, plain;
        "4 x 4", noIcon, noKey, noMark, plain;
        "8 x 8", noIcon, noKey, noMark, plain;
        "16 x 16", noIcon, noKey, noMark, plain;
        "32 x 32", noIcon, noKey, noMark, plain;
    }
};

// The Hamamatsu cameras' scan speeds, contrast modes, trigger modes and amplifier gains, item = the setting.
resource 'MENU' (16502, "Scan speed") {
    16502, textMenuProc, allEnabled, enabled, "Scan speed:",
    {
        "High speed", noIcon, noKey, noMark, plain;
        "Slow scan", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (16503, "Contrast") {
    16503, textMenuProc, allEnabled, enabled, "Contrast:",
    {
        "Fixed", noIcon, noKey, noMark, plain;
        "Variable", noIcon, noKey, noMark, plain;
        "Enhanced", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (16504, "Trigger") {
    16504, textMenuProc, allEnabled, enabled, "Trigger:",
    {
        "Internal", noIcon, noKey, noMark, plain;
        "External", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (16514, "Amplifier gain") {
    16514, textMenuProc, allEnabled, enabled, "Amp gain:",
    {
        "Low", noIcon, noKey, noMark, plain;
        "High", noIcon, noKey, noMark, plain;
        "Super high", noIcon, noKey, noMark, plain;
    }
};

// The C4880-9x and -0x panels: the set point (1), the temperature (2), the shading check box (3).
resource 'STR#' (16505, "Cooled camera labels", purgeable) {
    "Set point:"; "Temperature:"; "Shading correction";
};

// The DIG-16 inputs ahead of the camera models.
resource 'STR#' (16511, "DIG-16 inputs", purgeable) {
    "No camera";
    "-";
};

resource 'Estr' (16501, purgeable) {
    pstring "A deep image for the DIG-16 board must have an even number of pixels in a row."
};
resource 'Estr' (16502, purgeable) {
    pstring "The camera cannot capture a stream of frames."
};
resource 'Estr' (16504, purgeable) {
    pstring "The capture was stopped."
};
resource 'Estr' (16506, purgeable) {
    pstring "The Snapper board stayed busy with a frame and could not trigger the camera."
};
resource 'Estr' (16514, purgeable) {
    pstring "The camera's firmware is older than version 2.1 and cannot send a stream of frames."
};
resource 'Estr' (16511, purgeable) {
    pstring "The camera did not answer its command over the Snapper board's serial line."
};
resource 'Estr' (16512, purgeable) {
    pstring "The camera answered its command with something else than the command."
};
resource 'Estr' (16513, purgeable) {
    pstring "The camera refused its command."
};

// Labels of the camera panels: binning and its two directions (1-3), gain (4), temperature (5).
resource 'STR#' (16507, "Camera panel labels", purgeable) {
    "Binning:"; "H"; "V"; "Gain:"; "Cooler:";
};

// The Coolview-12's cooler: warm (1), cold (2).
resource 'STR#' (16509, "Coolview cooler", purgeable) {
    "Warm"; "Cold";
};

// The Coolview-12's readout modes, item = mode (2 is none).
resource 'MENU' (16509, "Coolview modes") {
    16509, textMenuProc, allEnabled, enabled, "Mode:",
    {
        "Continuous", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Full frame", noIcon, noKey, noMark, plain;
        "Binned 2 x 2", noIcon, noKey, noMark, plain;
        "Binned 4 x 4", noIcon, noKey, noMark, plain;
        "Binned 8 x 8", noIcon, noKey, noMark, plain;
    }
};

// The Coolview-12's sensors, item = sensor type.
resource 'MENU' (16510, "Coolview sensors") {
    16510, textMenuProc, allEnabled, enabled, "Sensor:",
    {
        "Small sensor", noIcon, noKey, noMark, plain;
        "Large sensor", noIcon, noKey, noMark, plain;
    }
};

// The Snapper-24's inputs: 1-5 the board's own, 6-8 the analogue camera models.
resource 'STR#' (16502, "Snapper-24 inputs", purgeable) {
    "Colour (composite)"; "Monochrome"; "Y/C (S-Video)"; "RGB"; "Input 5"; "Coolview (mono)"; "JVC KY-55";
    "Dage DC-330";
};

// The video standards.
resource 'STR#' (16503, "Video standards", purgeable) {
    "NTSC"; "PAL";
};

// The sync sources, item = sync.
resource 'MENU' (16505, "Snapper sync") {
    16505, textMenuProc, allEnabled, enabled, "Sync:",
    {
        "Composite", noIcon, noKey, noMark, plain;
        "Sync on green", noIcon, noKey, noMark, plain;
        "Sync on red", noIcon, noKey, noMark, plain;
        "Sync on blue", noIcon, noKey, noMark, plain;
        "External", noIcon, noKey, noMark, plain;
    }
};

// The trigger modes, item = trigger + 1.
resource 'MENU' (16512, "Snapper trigger") {
    16512, textMenuProc, allEnabled, enabled, "Trigger:",
    {
        "None", noIcon, noKey, noMark, plain;
        "Rising edge", noIcon, noKey, noMark, plain;
        "Falling edge", noIcon, noKey, noMark, plain;
    }
};

// The Xillix PMI camera's shutter modes, item = mode, and its low-noise check box (1).
resource 'MENU' (16508, "Xillix shutter modes") {
    16508, textMenuProc, allEnabled, enabled, "Shutter:",
    {
        "Normal", noIcon, noKey, noMark, plain;
        "Always open", noIcon, noKey, noMark, plain;
        "Always closed", noIcon, noKey, noMark, plain;
    }
};
resource 'STR#' (16508, "Xillix PMI panel", purgeable) {
    "Low Noise";
};
