// The volume-restore plug-in: its module descriptor, menu, task and run texts, the deconvolution dialog with the
// templates of its items, its alerts and the layer scale's end icons. The module's resources are numbered from
// its resource base, 17500.

resource 'MDIR' (17500) {
    ostype 'PLG+', ostype 'vrST', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17500, word 17500
};
resource 'STR ' (17500) { "Volume Restore" };

resource 'STR#' (17500, "Menu", purgeable) {
    "Iterative Deconvolution…"; // 1
};

resource 'STR#' (17501, "Run texts", purgeable) {
    ""; // 1
    "Iteration %1"; // 2: the deconvolver's status line
    " decon"; // 3: suffix of result layers' names
    "Calculating the point-spread function…"; // 4
    "Start"; // 5
    "Stop"; // 6
    "Not started"; // 7
    "Making the restored layers…"; // 8: the progress of OK's result layers
};

resource 'STR#' (17505, "Task names", purgeable) {
    "Volume Restore";
    "Iterative Deconvolution";
};

resource 'Estr' (17500, purgeable) {
    pstring "The deconvolution needs more than two selected image layers, the top one 8-bit or deep grey."
};
resource 'Estr' (17508, purgeable) {
    pstring "The deconvolution needs an image whose width and height are even."
};

// The layer scale's end icons: an arrow up (top of the stack) and an arrow down.
resource 'SICN' (17500, "Layer scale ends", purgeable) {
    hex $"0000 0100 0380 07C0 0FE0 0100 0100 0100 0000 0000 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 0000 0000 0000 0000 0000 0000 0100 0100 0100 0FE0 07C0 0380 0100 0000"
};

resource 'MENU' (17522, "Wavelengths") {
    17522, textMenuProc, allEnabled, enabled, "",
    {
        "520 nm", noIcon, noKey, noMark, plain;
        "595 nm", noIcon, noKey, noMark, plain;
        "620 nm", noIcon, noKey, noMark, plain;
        "572 nm", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "456 nm", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "510 nm", noIcon, noKey, noMark, plain;
        "445 nm", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (17523, "Preview layers") {
    17523, textMenuProc, allEnabled, enabled, "",
    {
    }
};
resource 'MENU' (17529, "Immersion media") {
    17529, textMenuProc, allEnabled, enabled, "",
    {
        "Air (1.0)", noIcon, noKey, noMark, plain;
        "Water (1.33)", noIcon, noKey, noMark, plain;
        "Oil (1.515)", noIcon, noKey, noMark, plain;
    }
};

// Item templates: the pane's words (visible, active, wants clicks, then width, height and place, which the
// dialog fills in, sizing, refresh and clipping), then the class's own fields.
// The preview: the colour hand cursors, fitted.
resource 'Rtpl' (17511) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0000";
// The progress bar: no patterns of its own, a maximum of 100.
resource 'Rtpl' (17512) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0000 0000 0000 0000 0064";
// Pop-ups with their menus: wavelengths, preview layers, immersion media.
resource 'Rtpl' (17522) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 4472";
resource 'Rtpl' (17523) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 4473";
resource 'Rtpl' (17529) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 4479";
// The layer scale: the pane alone.
resource 'Rtpl' (17528) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000";
// The settings sets, kept under the module's signature.
resource 'Rtpl' (17535) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 7672 5354 0000";
// A number field: panorama (bounds, scales, position), one line, editable, unlimited length, no integer limits;
// type 2 (a decimal number) in the general form, or type 1 (digits) without decimals; no limits yet, value 0.
resource 'Rtpl' (17517) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'Rtpl' (17520) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";

resource 'DLOG' (17500, "Iterative deconvolution") {
    {0, 0, 445, 700}, movableDBoxProc, invisible, noGoAway, 0, 17500, "Iterative Deconvolution",
    alertPositionParentWindow
};

resource 'DITL' (17500) {
    {
        {415, 610, 435, 680}, button { enabled, "OK#100" }; // 1
        {415, 520, 435, 600}, button { enabled, "Cancel#101" }; // 2
        {10, 10, 250, 300}, userItem { disabled }; // 3: the optics and sampling
        {20, 155, 36, 225}, editText { enabled, "@$CValidatedText$Rtpl$17517" }; // 4: z step
        {46, 155, 62, 225}, editText { enabled, "@$CValidatedText$Rtpl$17517" }; // 5: pixel size
        {72, 155, 88, 225}, editText { enabled, "@$CValidatedText$Rtpl$17520" }; // 6: binning
        {98, 155, 114, 225}, editText { enabled, "@$CValidatedText$Rtpl$17517" }; // 7: magnification
        {124, 155, 140, 225}, editText { enabled, "@$CValidatedText$Rtpl$17517" }; // 8: immersion index
        {150, 155, 166, 225}, editText { enabled, "@$CValidatedText$Rtpl$17517" }; // 9: numerical aperture
        {176, 155, 192, 225}, editText { enabled, "@$CValidatedText$Rtpl$17517" }; // 10: wavelength
        {10, 320, 266, 576}, staticText { disabled, "@$CGWorldPreviewPane$Rtpl$17511" }; // 11: preview
        {333, 410, 347, 690}, staticText { disabled, "@$CProgressBarPane$Rtpl$17512" }; // 12
        {20, 20, 36, 150}, staticText { disabled, "Z step (µm):" }; // 13
        {46, 20, 62, 150}, staticText { disabled, "Pixel size (µm):" }; // 14
        {72, 20, 88, 150}, staticText { disabled, "Binning:" }; // 15
        {98, 20, 114, 150}, staticText { disabled, "Magnification:" }; // 16
        {124, 20, 140, 150}, staticText { disabled, "Immersion index:" }; // 17
        {150, 20, 166, 150}, staticText { disabled, "Numerical aperture:" }; // 18
        {176, 20, 192, 150}, staticText { disabled, "Wavelength (nm):" }; // 19
        {202, 20, 218, 150}, staticText { disabled, "Iterations at most:" }; // 20
        {258, 10, 274, 300}, staticText { disabled, "Settings sets:" }; // 21
        {174, 230, 194, 295}, staticText { enabled, "@$CBetterPopupPane$Rtpl$17522" }; // 22: wavelengths
        {274, 320, 294, 480}, staticText { enabled, "@$CBetterPopupPane$Rtpl$17523" }; // 23: preview layer
        {272, 486, 296, 552}, userItem { disabled }; // 24: the previous and next buttons
        {304, 320, 320, 500}, radioButton { enabled, "Results in a new document//1" }; // 25
        {304, 505, 320, 690}, radioButton { enabled, "Results in this document//1*" }; // 26
        {226, 20, 242, 290}, staticText { disabled, "" }; // 27
        {10, 584, 266, 604}, staticText { disabled, "@$CKRVLayerScalePane$Rtpl$17528" }; // 28: layer scale
        {122, 230, 142, 295}, staticText { enabled, "@$CBetterPopupPane$Rtpl$17529" }; // 29: immersion media
        {330, 320, 350, 400}, button { enabled, "Start#17510" }; // 30
        {380, 320, 396, 690}, staticText { disabled, "" }; // 31
        {356, 320, 372, 690}, staticText { disabled, "" }; // 32: status
        {274, 489, 294, 518}, button { enabled, "<#17511" }; // 33: previous preview layer
        {274, 521, 294, 550}, button { enabled, ">#17512" }; // 34: next preview layer
        {278, 10, 400, 300}, staticText { enabled, "@$CSettingSaverUI$Rtpl$17535" }; // 35: settings sets
        {380, 10, 396, 300}, staticText { disabled, "" }; // 36
        {202, 155, 218, 225}, editText { enabled, "@$CValidatedText$Rtpl$17520" }; // 37: iterations at most
    }
};

resource 'ALRT' (17501, purgeable) {
    {0, 0, 130, 420}, 17501,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};
resource 'DITL' (17501, purgeable) {
    {
        {98, 250, 118, 320}, button { enabled, "Cancel" };
        {98, 330, 118, 410}, button { enabled, "Continue" };
        {10, 70, 88, 410}, staticText { disabled,
            "A deconvolution of this stack needs ^0 K of memory, which may not be available. Go on anyway?" };
    }
};

resource 'ALRT' (17502, purgeable) {
    {0, 0, 110, 420}, 17502,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};
resource 'DITL' (17502, purgeable) {
    {
        {78, 330, 98, 410}, button { enabled, "OK" };
        {10, 70, 68, 410}, staticText { disabled,
            "The deconvolution cannot start: the value of \"^0\" cannot be used with these optics." };
    }
};
