// The progress dialog: its layout, the bar's colours and the phrases of the estimate of the time left.

resource 'DLOG' (2000, "Progress", purgeable) {
    {0, 0, 112, 380}, movableDBoxProc, invisible, noGoAway, 0, 2000, "Progress", alertPositionMainScreen
};

resource 'DITL' (2000, purgeable) {
    {
        {80, 290, 100, 360}, button { enabled, "Cancel" };
        {40, 20, 54, 360}, userItem { disabled };
        {12, 20, 30, 360}, staticText { disabled, "" };
        {0, 0, 0, 0}, userItem { disabled };
        {62, 20, 78, 280}, staticText { disabled, "" };
    }
};

// Entry 0 the part still to do, entry 1 the part done.
resource 'clut' (134, purgeable) {
    {
        0xDDDD, 0xDDDD, 0xDDDD;
        0x3333, 0x6666, 0xCCCC;
    }
};

// Built into the estimate: "About 25 seconds left", "About 2 hours 5 minutes left".
resource 'STR#' (146, "Completion time", purgeable) {
    "About";
    " ";
    " minutes left";
    " seconds left";
    "Less than a minute left";
    "About a minute left";
    "Almost done";
    " hour";
    "";
    "";
    "";
    "More than three hours left";
};
