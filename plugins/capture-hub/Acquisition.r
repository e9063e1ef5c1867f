// Texts of the acquisition engine and its dialogs, numbered from the module's resource base, 10900.

resource 'STR#' (10907, "Acquisition status", purgeable) {
    "Start";
    "";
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
