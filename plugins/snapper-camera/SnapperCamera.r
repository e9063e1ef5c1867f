// The Snapper camera plug-in: its module descriptor (no menus, windows or idle time), its grabber list (the DIG-16
// board) and its texts, numbered from its resource base 16500.

resource 'MDIR' (16500) {
    ostype 'PLG+', ostype 'SNAP', word 0, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 16500, word 16500
};
resource 'STR ' (16500) { "Snapper Camera" };

// One grabber: number 1, named by 'STR ' 16501, no flags, maker 'ASL ', card 'DG16'.
resource 'FGRB' (16500) $"0000 0000 0000 0000 0001 0001 4075 0000 0000 0000 4153 4C20 4447 3136";
resource 'STR ' (16501) { "Snapper DIG-16" };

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
// (6), the levels default button (7), the scan speed (10) and external trigger (11) check boxes, the trigger
// control (12).
resource 'STR#' (16504, "Snapper labels", purgeable) {
    "Reset Camera"; "Binning"; ""; "Snapper stream"; "Moving the captured frames into layers";
    "Hamamatsu camera firmware version "; "Default Levels"; ""; ""; "High Speed Scan"; "External Trigger";
    "Trigger";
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
