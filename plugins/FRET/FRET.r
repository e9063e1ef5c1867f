// The FRET plug-in's resources: its module descriptor, its texts, the names of its methods and of the user data of
// its layers, the task's names and failures, the menus of the dialog and of the task's set-up, and the FRET dialog
// with the templates of its items. The module's resource base is 17400; its numbers run from 17400 to 17428.

resource 'MDIR' (17400) {
    ostype 'PLG+', ostype 'FreT', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17400, word 17400
};
resource 'STR ' (17400) { "FRET" };

resource 'STR#' (17400, "FRET texts", purgeable) {
    "FRET…"; // 1: the menu item
    "FRET"; // 2
    "Calculating FRET"; // 3
    " units"; // 4
    "Colour table"; // 5
    "Preview"; // 6
    "%1"; // 7: the result layer, named after its method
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

resource 'STR#' (17401, "Task names", purgeable) {
    "FRET"; // 1
    "FRET on the Selected Layers"; // 2
    "FRET Dialog"; // 3
};

resource 'Estr' (17401, purgeable) { pstring "The FRET task has no target image window." };
resource 'Estr' (17403, purgeable) { pstring "A layer of the FRET set is missing." };
resource 'Estr' (17406, purgeable) {
    pstring "Select three or more layers, all 8-bit grey or all deep grey of one depth, in sets of donor, FRET and acceptor."
};
resource 'Estr' (17407, purgeable) { pstring "The FRET task's target is not an image window." };
resource 'Estr' (17408, purgeable) { pstring "A setting of the FRET task has no variable." };
resource 'Estr' (17409, purgeable) { pstring "No layer of the image window is selected for FRET." };

resource 'MENU' (17401, "Methods") {
    17401, textMenuProc, allEnabled, enabled, "",
    {
        "Net FRET", noIcon, noKey, noMark, plain;
        "FRET-N", noIcon, noKey, noMark, plain;
        "Nfret", noIcon, noKey, noMark, plain;
        "nFI donor", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (17402, "Layer orders") {
    17402, textMenuProc, allEnabled, enabled, "",
    {
        "Donor, FRET, acceptor", noIcon, noKey, noMark, plain;
        "Alternating sets", noIcon, noKey, noMark, plain;
    }
};
// Item n is intensity-modulated layer option n.
resource 'MENU' (17414, "Intensity-modulated layer") {
    17414, textMenuProc, allEnabled, enabled, "",
    {
        "None", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Donor", noIcon, noKey, noMark, plain;
        "Acceptor", noIcon, noKey, noMark, plain;
        "FRET", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Average of the three", noIcon, noKey, noMark, plain;
        "Brightest of the three", noIcon, noKey, noMark, plain;
    }
};
// Stands in until the dialog lists the sets.
resource 'MENU' (17416, "Sets") {
    17416, textMenuProc, allEnabled, enabled, "",
    {
        "-", noIcon, noKey, noMark, plain;
    }
};

resource 'CNTL' (17405, "Method") { {0, 0, 20, 190}, 1, visible, 0, 17401, popupMenuProc, 0, "" };
resource 'CNTL' (17406, "Layer order") { {0, 0, 20, 190}, 1, visible, 0, 17402, popupMenuProc, 0, "" };
// A slider with live feedback (procID 49): it tells of its value while the thumb moves.
resource 'CNTL' (17411, "Threshold") { {0, 0, 16, 240}, 0, visible, 255, 0, 49, 0, "" };
resource 'CNTL' (17423, "Colour table") { {0, 0, 20, 290}, 1, visible, 0, 17415, popupMenuProc, 0, "" };
resource 'CNTL' (17425, "Set") { {0, 0, 20, 196}, 1, visible, 0, 17416, popupMenuProc, 0, "" };
resource 'CNTL' (17427, "Intensity-modulated layer") { {0, 0, 20, 290}, 1, visible, 0, 17414, popupMenuProc, 0, "" };

resource 'cicn' (17400) png "../Ratioing/pictures/slider-start.png";
resource 'cicn' (17401) png "../Ratioing/pictures/slider-end.png";
resource 'cicn' (17402) png "../Ratioing/pictures/slider-middle.png";
resource 'cicn' (17403) png "../Ratioing/pictures/slider-centre.png";
resource 'cicn' (17404) png "../Ratioing/pictures/slider-thumb-min.png";
resource 'cicn' (17405) png "../Ratioing/pictures/slider-thumb-max.png";

// Item templates: the pane's words (visible, active, wants clicks, then width, height and place, which the
// dialog fills in, sizing, refresh and clipping), then the class's own fields.
// The output range slider: horizontal, two thumbs; caps, bar, centre piece, minimum and maximum thumbs.
resource 'Rtpl' (17418) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0001 43F8 43F9 43FA 43FB 0000 43FC 0000 43FD";
// The preview: the colour hand cursors, fitted.
resource 'Rtpl' (17419) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0000";
// A number field: panorama (bounds, scales, position), one line, editable, unlimited length, no integer limits;
// type 2 (a decimal number) in the general form, or type 1 (digits) without decimals; the dialog sets the limits.
resource 'Rtpl' (17417) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'Rtpl' (17420) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";

resource 'DLOG' (17400, "FRET") {
    {0, 0, 470, 720}, movableDBoxProc, invisible, noGoAway, 0, 17400, "FRET", alertPositionParentWindow
};

resource 'DITL' (17400) {
    {
        {435, 620, 455, 700}, button { enabled, "OK#100" }; // 1
        {435, 530, 455, 610}, button { enabled, "Cancel#101" }; // 2
        {34, 20, 290, 276}, staticText { disabled, "@$CGWorldPreviewPane$Rtpl$17419" }; // 3: preview
        {14, 300, 30, 405}, staticText { disabled, "Method:" }; // 4
        {12, 410, 32, 600}, control { enabled, 17405 }; // 5: method
        {40, 410, 60, 600}, control { enabled, 17406 }; // 6: layer order
        {78, 450, 94, 510}, editText { enabled, "@$CSmartValidatedText$Rtpl$17417" }; // 7: bleed-through B
        {78, 640, 94, 700}, editText { enabled, "@$CSmartValidatedText$Rtpl$17417" }; // 8: bleed-through A
        {78, 300, 94, 445}, staticText { disabled, "Bleed-through: donor" }; // 9
        {78, 560, 94, 635}, staticText { disabled, "acceptor" }; // 10
        {150, 460, 166, 700}, control { enabled, 17411 }; // 11: acceptor threshold
        {126, 460, 142, 700}, control { enabled, 17411 }; // 12: donor threshold
        {174, 460, 190, 700}, control { enabled, 17411 }; // 13: FRET threshold
        {126, 300, 142, 385}, staticText { disabled, "Donor:" }; // 14
        {150, 300, 166, 385}, staticText { disabled, "Acceptor:" }; // 15
        {174, 300, 190, 385}, staticText { disabled, "FRET:" }; // 16
        {126, 390, 142, 450}, editText { enabled, "@$CSmartValidatedText$Rtpl$17420" }; // 17: donor threshold
        {174, 390, 190, 450}, editText { enabled, "@$CSmartValidatedText$Rtpl$17420" }; // 18: FRET threshold
        {150, 390, 166, 450}, editText { enabled, "@$CSmartValidatedText$Rtpl$17420" }; // 19: acceptor threshold
        {226, 390, 242, 480}, radioButton { enabled, "Linear#17426//1*" }; // 20
        {226, 490, 242, 620}, radioButton { enabled, "Logarithmic#17426//1" }; // 21
        {226, 300, 242, 385}, staticText { disabled, "Output:" }; // 22
        {340, 410, 360, 700}, control { enabled, 17423 }; // 23: colour table
        {342, 300, 358, 405}, staticText { disabled, "Colour table:" }; // 24
        {298, 80, 318, 276}, control { enabled, 17425 }; // 25: the set previewed
        {300, 20, 316, 75}, staticText { disabled, "Preview:" }; // 26
        {370, 410, 390, 700}, control { enabled, 17427 }; // 27: intensity-modulated layer
        {372, 300, 388, 405}, staticText { disabled, "IM layer from:" }; // 28
        {104, 300, 120, 700}, staticText { disabled, "Thresholds" }; // 29
        {290, 600, 310, 700}, button { enabled, "Guess#17423" }; // 30
        {256, 300, 272, 370}, editText { enabled, "@$CSmartValidatedText$Rtpl$17417" }; // 31: minimum output
        {256, 630, 272, 700}, editText { enabled, "@$CSmartValidatedText$Rtpl$17417" }; // 32: maximum output
        {256, 375, 272, 625}, staticText { enabled, "@$CRatioRangeSlider$Rtpl$17418" }; // 33: output range
        {42, 300, 58, 405}, staticText { disabled, "Layer order:" }; // 34
        {12, 20, 28, 276}, staticText { disabled, "FRET image" }; // 35
    }
};
