// The acquisition manager: its module descriptor (menus, windows, idle time every 30 ticks), its own grabber list
// (the test grabber) and its texts. The module's resources are numbered from its resource base, 10900.

resource 'MDIR' (10900) {
    ostype 'PLG+', ostype 'VMGR', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 10900, word 10900
};
resource 'STR ' (10900) { "Capture Hub" };

// One grabber: number 0, named by 'STR ' 10901, no flags, maker 'QXTG', card 0.
resource 'FGRB' (10900) $"0000 0000 0000 0000 0001 0000 2A95 0000 0000 0003 5158 5447 0000 0000";
resource 'STR ' (10901) { "Test Grabber" };

// Live video: the test card shown while no frame comes, with its signal icon on and off.
resource 'PICT' (132) png "pictures/testcard.png";
resource 'cicn' (10901) png "pictures/signal-on.png";
resource 'cicn' (10902) png "pictures/signal-off.png";
// The live indicator over a panorama.
resource 'cicn' (10941) png "pictures/signal-on.png";

resource 'STR#' (10900, "Menu items", purgeable) {
    "Video Set-up…";
    "Time-lapse Capture…";
    "Z-stack Acquisition…";
    "Multi-channel Z-stack Acquisition…";
    "Multi-channel Time-lapse Acquisition…";
};

resource 'STR#' (10901, "Capture texts", purgeable) {
    "Capture ";
    "Video digitizer: "; // before the name of a video digitizer's grabber
    "None";
    "Live Video";
    "Camera";
    "No controls";
    "No frame grabber";
    "The acquisition manager is switched off: another video plug-in is installed.";
    "Capturing with the frame grabber %1, input %2.";
    "";
    "No frame grabber is chosen for capturing.";
    "Finding the exposure…";
    "Not known yet"; // a frame grabber whose camera tells its frame size only once it is set up and runs
};

// The camera-control tasks' failures.
resource 'Estr' (10910, purgeable) { pstring "The camera has no control of that name." };
resource 'Estr' (10911, purgeable) {
    pstring "The camera did not come to the state the task waits for within its time-out."
};
resource 'Estr' (10912, purgeable) { pstring "No value is given, or the value lies outside the control's range." };
resource 'Estr' (10913, purgeable) { pstring "No frame grabber is chosen for the camera-control task." };
resource 'Estr' (10914, purgeable) { pstring "That camera control cannot be set from outside." };
resource 'Estr' (10915, purgeable) { pstring "No variable is given to receive the control's value." };
resource 'Estr' (10916, purgeable) { pstring "No frame grabber is chosen." };
resource 'Estr' (10917, purgeable) { pstring "The camera has no exposure control." };
resource 'Estr' (10918, purgeable) { pstring "The picture is too bright even at the shortest exposure." };
resource 'Estr' (10919, purgeable) { pstring "The picture is too dark even at the longest exposure." };
resource 'Estr' (10920, purgeable) { pstring "The exposure did not settle." };
resource 'Estr' (10923, purgeable) {
    pstring "The camera's frame does not fill the document, so a capture would hold pixels no camera took. Use "
            "documents of the video frame's size (Preferences, New Windows) or pan back inside the frame."
};

// The inputs of a video digitizer by their format: composite, S-video, RGB component, any other.
resource 'STR#' (10902, "Digitizer inputs", purgeable) {
    "Composite";
    "S-Video";
    "RGB Component";
    "Other input";
};

// The video standards of a video digitizer, from 1.
resource 'STR#' (10903, "Digitizer standards", purgeable) {
    "NTSC";
    "PAL";
    "SECAM";
};

// A video digitizer's failed preview or capture in the session log: the lead, then the error's text or the
// second entry when there is none.
resource 'STR#' (10905, "Digitizer errors", purgeable) {
    "The video digitizer failed: ";
    "no further explanation is available";
};

resource 'STR#' (10904, "Registration log", purgeable) {
    "The video digitizer %1 could not be opened (error %2).";
    "The frame grabber %1 could not be registered (error %2): %3";
    "Registered the frame grabber %1.";
    "no further explanation is available";
    "The frame grabber %1 is not present.";
};

resource 'STR#' (10920, "Control names", purgeable) {
    "Brightness"; "Contrast"; "Hue"; "Saturation"; "Sharpness"; "Exposure"; "Gain"; "Offset"; "Digital gain";
    "Levels"; "Black level"; "White level"; "Reference level"; "Red"; "Green"; "Blue"; "Binning"; "Binning x";
    "Binning y"; "Temperature"; "Zoom"; "White balance";
};

resource 'STR#' (10921, "More control names", purgeable) {
    "Gamma";
    "Auto contrast";
};

resource 'STR#' (10906, "Video states", purgeable) {
    "Exposure";
    "Binning";
    "Gain";
    "Offset";
    "Video colour table";
    "Video contrast";
    "Digital gain";
    "binning %1 x %2";
    "the live video's colour table";
    "the live video's contrast";
    "digital gain %1";
    "Gamma";
    "Black level";
    "White level";
};

// The video set-up dialog: the grabber (the registry's grabbers are added after a separator), its input, input
// standard and sub-sampling, its own set-up panel (item 10, inside the frame of item 5, which grows with it; the
// items on the right move with its width, those below with its height), one of its camera controls at a time and
// the depth of new layers. The pop-ups and the control pane are made in the places of their user items; the
// pop-ups' menus have no titles: the texts beside them name them.
resource 'DLOG' (10900, "Video set-up") {
    {0, 0, 356, 460}, movableDBoxProc, invisible, noGoAway, 0, 10900, "Video Set-up", alertPositionParentWindow
};

resource 'DITL' (10900) {
    {
        {322, 374, 342, 444}, button { enabled, "OK#100" }; // 1
        {322, 294, 342, 364}, button { enabled, "Cancel#101" }; // 2
        {14, 116, 34, 320}, userItem { enabled }; // 3: grabber pop-up
        {16, 336, 32, 444}, staticText { disabled, "Frame size:" }; // 4
        {242, 16, 280, 320}, userItem { disabled }; // 5: frame of the grabber's panel
        {44, 116, 64, 320}, userItem { enabled }; // 6: input pop-up
        {70, 116, 90, 320}, userItem { enabled }; // 7: input standard pop-up
        {96, 116, 116, 320}, userItem { enabled }; // 8: sub-sample pop-up
        {34, 336, 50, 444}, staticText { disabled, "" }; // 9: frame size
        {246, 20, 276, 316}, userItem { disabled }; // 10: the grabber's panel
        {290, 116, 310, 320}, userItem { enabled }; // 11: depth pop-up
        {60, 336, 124, 444}, staticText { disabled, "Every choice takes effect at once." }; // 12
        {126, 116, 146, 320}, userItem { enabled }; // 13: control pop-up
        {152, 108, 218, 320}, userItem { enabled }; // 14: the control's pane (no wider than its panes' faces)
        {16, 16, 32, 112}, staticText { disabled, "Frame grabber:" }; // 15
        {46, 16, 62, 112}, staticText { disabled, "Input:" }; // 16
        {72, 16, 88, 112}, staticText { disabled, "Standard:" }; // 17
        {98, 16, 114, 112}, staticText { disabled, "Sub-sampling:" }; // 18
        {128, 16, 144, 112}, staticText { disabled, "Camera control:" }; // 19
        {292, 16, 308, 112}, staticText { disabled, "New layers:" }; // 20: moves with item 11
        {224, 16, 240, 320}, staticText { disabled, "The grabber's own settings:" }; // 21
    }
};

resource 'MENU' (10900, "Grabbers") {
    10900, textMenuProc, allEnabled, enabled, "",
    {
        "None", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (10902, "Inputs") { 10902, textMenuProc, allEnabled, enabled, "", {} };
resource 'MENU' (10903, "Input standards") { 10903, textMenuProc, allEnabled, enabled, "", {} };

resource 'MENU' (10904, "Sub-sampling") {
    10904, textMenuProc, allEnabled, enabled, "",
    {
        "Full size", noIcon, noKey, noMark, plain;
        "Half size (1 in 2)", noIcon, noKey, noMark, plain;
        "Quarter size (1 in 4)", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (10905, "Camera controls") { 10905, textMenuProc, allEnabled, enabled, "", {} };

resource 'MENU' (10901, "Depths") {
    10901, textMenuProc, allEnabled, enabled, "",
    {
        "The image's own", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Fastest", noIcon, noKey, noMark, plain;
        "Best", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "1 bit", noIcon, noKey, noMark, plain;
        "4 greys", noIcon, noKey, noMark, plain;
        "16 greys", noIcon, noKey, noMark, plain;
        "16 colours", noIcon, noKey, noMark, plain;
        "256 greys", noIcon, noKey, noMark, plain;
        "256 colours", noIcon, noKey, noMark, plain;
        "Thousands of colours", noIcon, noKey, noMark, plain;
        "Millions of colours", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "16-bit greys", noIcon, noKey, noMark, plain;
    }
};

// The click after each frame of a slow series: a short sampled sound (format 2, 8-bit, 11025 Hz).
resource 'snd ' (10900, "Capture", purgeable)
    $"000200000001805100000000000E00000000000001B82B1100000000000000000000003C80D4D686312974C8D5913D2B"
    $"69BCD39A492E61B0CFA255325AA5CAA86037559AC5AC6A3D5190BEAF73444E87B8B17C4B4D7FB1B283524D79A9B18A59"
    $"4E73A2B08F60506E9CAE9367536A95AB976D56678FA89A73596489A49B785D6384A09C7D61627F9C9D8265627B989C85"
    $"696378949C886D6475909A8B7165738C998D75677188978F7869708595907B6B6F8292907E6E6F7F909081706F7D8E90"
    $"83736F7B8B908575707A898F86777078878E87797177858D887B7376838C897D7476818A897F75767F89898077767E88"
    $"898178767D86898379767C8589837B777B8488847C777B8387857D787A8187857E797A8086857F7A7A7F8585807A7A7F"
    $"8485817B7A7E8385817C7A7D8385827D7A7D8284827D7B7D8184827E7B7C8184837F7C7C8083837F7C7C7F8383807D7C"
    $"7F8283807D7C7F8283817D7C7E8183817E7D7E8182817E7D7E8182817F7D7E8082817F7D7E8082817F7D7E7F8181807E"
    $"7E7F8181807E7E7F8181807E7E7F8181807F7E7F8081807F7E7F8081807F7E7E8081817F7E7E8081817F7E7E7F818180"
    $"7E7E7F8081807F7E7F8081807F7E7F8081807F7F7F8080807F7F7F8080807F7F7F8080807F7F7F8080807F7F";

// A failure told by the module: with its text (^0) and number (^1), or with its number only.
resource 'ALRT' (10901, purgeable) {
    {0, 0, 156, 428}, 10901,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (10901, purgeable) {
    {
        {124, 346, 144, 416}, button { enabled, "OK" };
        {12, 68, 96, 416}, staticText { disabled, "^0" };
        {100, 68, 116, 416}, staticText { disabled, "Error number ^1." };
    }
};

resource 'ALRT' (10902, purgeable) {
    {0, 0, 120, 428}, 10902,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (10902, purgeable) {
    {
        {88, 346, 108, 416}, button { enabled, "OK" };
        {12, 68, 76, 416}, staticText { disabled, "The camera or the acquisition met an error that has no explanation (error ^0)." };
    }
};
