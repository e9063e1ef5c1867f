// The FRET plug-in's resources: its texts, the names of its methods and of the user data of its layers, and the
// colour-table menu's fixed items.

resource 'STR#' (17400, "FRET texts", purgeable) {
    "FRET"; // 1
    "FRET…"; // 2
    "Calculating FRET"; // 3
    " units"; // 4
    "Colour table"; // 5
    "Preview"; // 6
    "%1 FRET"; // 7
    "%1 IM (%2)"; // 8
    "%1 Avg. %2 Avg. %3"; // 9
    "FRET"; // 10: the progress window's title
    "Making the FRET layers…"; // 11
    "Finding the range of the FRET index…"; // 12
};

resource 'STR#' (17402, "FRET methods", purgeable) {
    "Net FRET";
    "FRET-N";
    "Nfret";
    "nFI donor";
};

resource 'STR#' (17403, "FRET user data", purgeable) {
    "FRETMethod";
    "DonorBleedthrough";
    "AcceptorBleedthrough";
    "DonorThreshold";
    "AcceptorThreshold";
    "FRETThreshold";
    "MinNetFRET";
    "MaxNetFRET";
};

resource 'MENU' (17415, "Colour tables") {
    17415, textMenuProc, allEnabled, enabled, "",
    {
        "Grey", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
    }
};
