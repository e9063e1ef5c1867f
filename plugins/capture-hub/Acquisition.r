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
    "Filter position";
    "Saved state";
    "";
    "Merging channels…";
    "Merged";
    "Acquiring…";
    "1 slice at %1 on %2.";
    "No slice will be taken on %1: the count is below 1 or the spacing below 0.";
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
        {172, 20, 204, 220}, staticText { disabled, "" };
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
        {150, 20, 184, 220}, staticText { disabled, "" };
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

// The multi-channel dialogs: items 1-19 are the channel rows and their set-up, shared by both; the rest are each
// dialog's own. Item 29 heads the column of the channel pop-ups.
resource 'DLOG' (10921, "Multi-channel z-stack") {
    {0, 0, 330, 470}, movableDBoxProc, invisible, noGoAway, 0, 10921, "Multi-channel Z-stack Acquisition",
    alertPositionParentWindow
};

resource 'DITL' (10921) {
    {
        {295, 380, 315, 450}, button { enabled, "Start" };
        {295, 300, 315, 370}, button { enabled, "Close" };
        {286, 20, 318, 290}, staticText { disabled, "" };
        {16, 20, 34, 160}, radioButton { enabled, "Filter wheel:" };
        {42, 20, 60, 160}, radioButton { enabled, "Saved states" };
        {15, 170, 35, 450}, control { enabled, 10933 };
        {72, 48, 88, 190}, staticText { disabled, "Channel name" };
        {96, 20, 114, 44}, checkBox { enabled, "" };
        {124, 20, 142, 44}, checkBox { enabled, "" };
        {152, 20, 170, 44}, checkBox { enabled, "" };
        {97, 48, 113, 190}, editText { enabled, "" };
        {125, 48, 141, 190}, editText { enabled, "" };
        {153, 48, 169, 190}, editText { enabled, "" };
        {95, 200, 115, 340}, control { enabled, 10934 };
        {123, 200, 143, 340}, control { enabled, 10934 };
        {151, 200, 171, 340}, control { enabled, 10934 };
        {97, 352, 113, 410}, editText { enabled, "" };
        {125, 352, 141, 410}, editText { enabled, "" };
        {153, 352, 169, 410}, editText { enabled, "" };
        {190, 20, 208, 170}, radioButton { enabled, "Number of slices:" };
        {216, 20, 234, 170}, radioButton { enabled, "Distance (µm):" };
        {190, 180, 206, 240}, editText { enabled, "" };
        {216, 180, 232, 240}, editText { enabled, "" };
        {72, 352, 88, 460}, staticText { disabled, "Wavelength (nm)" };
        {0, 0, 0, 0}, staticText { disabled, "" };
        {244, 20, 284, 450}, staticText { disabled, "" };
        {190, 260, 208, 460}, checkBox { enabled, "Automatic exposure" };
        {216, 260, 234, 460}, checkBox { enabled, "Merge channels" };
        {72, 200, 88, 340}, staticText { disabled, "" };
    }
};

resource 'DLOG' (10922, "Multi-channel time-lapse") {
    {0, 0, 290, 470}, movableDBoxProc, invisible, noGoAway, 0, 10922, "Multi-channel Time-lapse Acquisition",
    alertPositionParentWindow
};

resource 'DITL' (10922) {
    {
        {255, 380, 275, 450}, button { enabled, "Start" };
        {255, 300, 275, 370}, button { enabled, "Close" };
        {242, 20, 276, 290}, staticText { disabled, "" };
        {16, 20, 34, 160}, radioButton { enabled, "Filter wheel:" };
        {42, 20, 60, 160}, radioButton { enabled, "Saved states" };
        {15, 170, 35, 450}, control { enabled, 10933 };
        {72, 48, 88, 190}, staticText { disabled, "Channel name" };
        {96, 20, 114, 44}, checkBox { enabled, "" };
        {124, 20, 142, 44}, checkBox { enabled, "" };
        {152, 20, 170, 44}, checkBox { enabled, "" };
        {97, 48, 113, 190}, editText { enabled, "" };
        {125, 48, 141, 190}, editText { enabled, "" };
        {153, 48, 169, 190}, editText { enabled, "" };
        {95, 200, 115, 340}, control { enabled, 10934 };
        {123, 200, 143, 340}, control { enabled, 10934 };
        {151, 200, 171, 340}, control { enabled, 10934 };
        {97, 352, 113, 410}, editText { enabled, "" };
        {125, 352, 141, 410}, editText { enabled, "" };
        {153, 352, 169, 410}, editText { enabled, "" };
        {191, 20, 207, 110}, staticText { disabled, "Acquire for:" };
        {217, 20, 233, 110}, staticText { disabled, "Wait between:" };
        {190, 120, 206, 180}, editText { enabled, "" };
        {216, 120, 232, 180}, editText { enabled, "" };
        {188, 190, 208, 300}, control { enabled, 10937 };
        {214, 190, 234, 300}, control { enabled, 10938 };
        {190, 310, 208, 460}, checkBox { enabled, "Automatic exposure" };
        {216, 310, 234, 460}, checkBox { enabled, "Merge channels" };
        {72, 352, 88, 460}, staticText { disabled, "Wavelength (nm)" };
        {72, 200, 88, 340}, staticText { disabled, "" };
    }
};

resource 'CNTL' (10933, "Filter wheel") { {15, 170, 35, 450}, 1, visible, 0, 10933, popupMenuProc, 0, "" };
// The three channel pop-ups, each with a menu of its own made from the same resource.
resource 'CNTL' (10934, "Channel set-up") { {95, 200, 115, 340}, 1, visible, 0, 10934, popupMenuProc, 0, "" };
resource 'CNTL' (10937, "Period unit") { {188, 190, 208, 300}, 1, visible, 0, 10937, popupMenuProc, 0, "" };
resource 'CNTL' (10938, "Delay unit") { {214, 190, 234, 300}, 1, visible, 0, 10938, popupMenuProc, 0, "" };

// The device pop-up keeps its last two items: no device and the separator before the devices.
resource 'MENU' (10933, "Filter wheels") {
    10933, textMenuProc, allEnabled, enabled, "Filter wheels",
    {
        "No filter wheel", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
    }
};

// The channel pop-ups until a wheel or the saved states fill them.
resource 'MENU' (10934, "Channel set-ups") {
    10934, textMenuProc, allEnabled, enabled, "Channel",
    {
        "1", noIcon, noKey, noMark, plain;
        "2", noIcon, noKey, noMark, plain;
        "3", noIcon, noKey, noMark, plain;
        "4", noIcon, noKey, noMark, plain;
        "5", noIcon, noKey, noMark, plain;
        "6", noIcon, noKey, noMark, plain;
        "7", noIcon, noKey, noMark, plain;
        "8", noIcon, noKey, noMark, plain;
        "9", noIcon, noKey, noMark, plain;
        "10", noIcon, noKey, noMark, plain;
    }
};



resource 'MENU' (10937, "Period units") {
    10937, textMenuProc, allEnabled, enabled, "Period units",
    {
        "time points", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "seconds", noIcon, noKey, noMark, plain;
        "minutes", noIcon, noKey, noMark, plain;
        "hours", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (10938, "Delay units") {
    10938, textMenuProc, allEnabled, enabled, "Delay units",
    {
        "seconds", noIcon, noKey, noMark, plain;
        "minutes", noIcon, noKey, noMark, plain;
        "hours", noIcon, noKey, noMark, plain;
    }
};
