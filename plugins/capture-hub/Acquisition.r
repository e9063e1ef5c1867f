// Texts of the acquisition engine and its dialogs, numbered from the module's resource base, 10900.

resource 'STR#' (10907, "Acquisition status", purgeable) {
    "Start";
    "Stop";
    "";
    "Close";
    "%1 frames captured.";
    "%1 frames captured; next capture in %2.";
    "%1 s";
    "about a minute";
    "%1 minutes";
    "about an hour";
    "%1 hours";
    "%1 frames captured; capturing…";
};

resource 'STR#' (10908, "Acquisition progress", purgeable) {
    "%1 slices %2 µm apart, from %3 to %4 on %5.";
    "No focus drive is available: z-stacks cannot be acquired.";
    "";
    "";
    "";
    "Merging channels…";
    "Merged";
    "Acquiring…";
};

resource 'Estr' (10921, purgeable) { pstring "A z-stack needs a focus drive." };
resource 'Estr' (10922, purgeable) { pstring "No channels are set up for the acquisition." };
resource 'Estr' (10924, purgeable) { pstring "The focus drive's upper limit lies below its lower limit." };
resource 'Estr' (10925, purgeable) { pstring "Channels set by filter position need a filter wheel." };

resource 'DLOG' (10920, "Z-stack") {
    {0, 0, 220, 400}, movableDBoxProc, invisible, noGoAway, 0, 10920, "Z-stack Acquisition", alertPositionParentWindow
};

resource 'DITL' (10920) {
    {
        {185, 310, 205, 380}, button { enabled, "Start" };
        {185, 230, 205, 300}, button { enabled, "Close" };
        {188, 20, 204, 220}, staticText { disabled, "" };
        {20, 20, 38, 180}, radioButton { enabled, "Number of slices:" };
        {46, 20, 64, 180}, radioButton { enabled, "Distance (µm):" };
        {20, 190, 36, 260}, editText { enabled, "" };
        {46, 190, 62, 260}, editText { enabled, "" };
        {0, 0, 0, 0}, staticText { disabled, "" };
        {110, 20, 170, 380}, staticText { disabled, "" };
        {78, 20, 94, 180}, staticText { disabled, "Layer names:" };
        {78, 190, 94, 380}, editText { enabled, "" };
    }
};

resource 'DLOG' (10903, "Time-lapse") {
    {0, 0, 200, 400}, movableDBoxProc, invisible, noGoAway, 0, 10903, "Time-lapse Capture", alertPositionParentWindow
};

resource 'DITL' (10903) {
    {
        {165, 310, 185, 380}, button { enabled, "Start" };
        {165, 230, 185, 300}, button { enabled, "Close" };
        {22, 20, 38, 110}, staticText { disabled, "Capture for:" };
        {20, 120, 36, 190}, editText { enabled, "1" };
        {50, 120, 66, 190}, editText { enabled, "1" };
        {168, 20, 184, 220}, staticText { disabled, "" };
        {52, 20, 68, 110}, staticText { disabled, "Every:" };
        {80, 120, 96, 380}, editText { enabled, "" };
        {82, 20, 98, 110}, staticText { disabled, "Layer names:" };
        {0, 0, 0, 0}, staticText { disabled, "" };
        {48, 200, 68, 320}, control { enabled, 10931 };
        {0, 0, 0, 0}, staticText { disabled, "" };
        {18, 200, 38, 320}, control { enabled, 10932 };
    }
};

resource 'CNTL' (10931, "Interval unit") { {48, 200, 68, 320}, 1, visible, 0, 10931, popupMenuProc, 0, "" };
resource 'CNTL' (10932, "Duration mode") { {18, 200, 38, 320}, 1, visible, 0, 10932, popupMenuProc, 0, "" };

resource 'MENU' (10931, "Interval units") {
    10931, textMenuProc, allEnabled, enabled, "Interval units",
    {
        "seconds", noIcon, noKey, noMark, plain;
        "minutes", noIcon, noKey, noMark, plain;
        "hours", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (10932, "Duration modes") {
    10932, textMenuProc, allEnabled, enabled, "Duration modes",
    {
        "frames", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "seconds", noIcon, noKey, noMark, plain;
        "minutes", noIcon, noKey, noMark, plain;
        "hours", noIcon, noKey, noMark, plain;
    }
};
