// The Deconvolution plug-in: its module descriptor, menu, progress and task texts, the engine's stage names and
// error texts. The module's resources are numbered from its resource base, 17800.

resource 'MDIR' (17800) {
    ostype 'PLG+', ostype 'iKRV', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17800, word 17800
};
resource 'STR ' (17800) { "Deconvolution" };

resource 'STR#' (17800, "Menu", purgeable) {
    "Haze Removal…"; // 1
};

resource 'STR#' (17801, "Progress", purgeable) {
    "Removing haze"; // 1: the progress window's title
};

resource 'STR#' (17802, "Grey stages", purgeable) {
    "Calculating the blur kernels…";
    "Calculating the haze…";
    "Removing the haze…";
};

resource 'STR#' (17803, "Colour stages", purgeable) {
    "Calculating the red blur kernels…";
    "Calculating the red haze…";
    "Removing the red haze…";
    "Calculating the green blur kernels…";
    "Calculating the green haze…";
    "Removing the green haze…";
    "Calculating the blue blur kernels…";
    "Calculating the blue haze…";
    "Removing the blue haze…";
};

resource 'STR#' (17804, "Task messages", purgeable) {
    "Some haze-removal values were out of range and have been corrected."; // 1
};

resource 'STR#' (17850, "Task names", purgeable) {
    "Haze Removal";
    "Haze Removal of the Selected Layers";
    "Haze Removal…";
};

resource 'Estr' (17800, purgeable) {
    pstring "The haze removal needs a current layer."
};
resource 'Estr' (17801, purgeable) {
    pstring "The haze removal needs a stack of layers and a selected layer in it."
};
resource 'Estr' (17802, purgeable) {
    pstring "The haze removal has no focus layer in the stack."
};
resource 'Estr' (17804, purgeable) {
    pstring "The haze removal has no blur kernels."
};
resource 'Estr' (17805, purgeable) {
    pstring "The haze has not been calculated."
};
resource 'Estr' (17806, purgeable) {
    pstring "The haze removal was stopped."
};
resource 'Estr' (17807, purgeable) {
    pstring "The point-spread function could not be calculated with these optical values."
};
resource 'Estr' (17808, purgeable) {
    pstring "The profile file is damaged: it holds a number that cannot be read, a profile of more than 100 numbers or one too short for the kernel, or text after its last profile."
};

// The layer scale's end icons: an arrow up (top of the stack) and an arrow down.
resource 'SICN' (17800, "Layer scale ends", purgeable) {
    hex $"0000 0100 0380 07C0 0FE0 0100 0100 0100 0000 0000 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 0000 0000 0000 0000 0000 0000 0100 0100 0100 0FE0 07C0 0380 0100 0000"
};

resource 'MENU' (17842, "Wavelengths") {
    17842, textMenuProc, allEnabled, enabled, "",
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
resource 'MENU' (17843, "Stack layers") {
    17843, textMenuProc, allEnabled, enabled, "",
    {
    }
};
resource 'MENU' (17853, "Media") {
    17853, textMenuProc, allEnabled, enabled, "",
    {
        "Air (1.0)", noIcon, noKey, noMark, plain;
        "Water (1.33)", noIcon, noKey, noMark, plain;
        "Oil (1.515)", noIcon, noKey, noMark, plain;
    }
};

// Item templates: the pane's words (visible, active, wants clicks, then width, height and place, which the
// dialog fills in, sizing, refresh and clipping), then the class's own fields.
// The preview: the colour hand cursors, at actual size.
resource 'Rtpl' (17819) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0100";
// The preview's progress bar: no patterns of its own, a maximum of 100.
resource 'Rtpl' (17820) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0000 0000 0000 0000 0064";
// The iris and the layer scale: the panes alone.
resource 'Rtpl' (17828) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000";
resource 'Rtpl' (17850) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000";
// Pop-ups with their menus: wavelengths, the stack's layers, media.
resource 'Rtpl' (17842) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 45B2";
resource 'Rtpl' (17843) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 45B3";
resource 'Rtpl' (17853) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 45BD";
// The gain's and the offset's arrows: the layer palette's icons, then the up and down commands, upright.
resource 'Rtpl' (17834) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 459B 0000 459C 0100";
resource 'Rtpl' (17835) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 459D 0000 459E 0100";
// Number fields: panorama (bounds, scales, position), one line, editable, unlimited length, no integer limits;
// type 2 (a decimal number) in the general form, or type 1 (digits) without decimals; the limits and the value
// the field starts with.
// removal (as shown): 0 to 5, at first 0.6 (the engine's 0.9: a little less than the neighbours' whole haze).
resource 'Rtpl' (17805) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"0000 0000 0000 0000 4014 0000 0000 0000 3FE3 3333 3333 3333";
// gain: 0.0001 to 500, at first 1.0.
resource 'Rtpl' (17806) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"3F1A 36E2 EB1C 432D 407F 4000 0000 0000 3FF0 0000 0000 0000";
// offset: -65535 to 65535, at first 0.0.
resource 'Rtpl' (17807) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"C0EF FFE0 0000 0000 40EF FFE0 0000 0000 0000 0000 0000 0000";
// z spacing, µm: 0.0001 to 10000, at first 0.5.
resource 'Rtpl' (17808) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"3F1A 36E2 EB1C 432D 40C3 8800 0000 0000 3FE0 0000 0000 0000";
// objective magnification: 1 to 1000, at first 100.0.
resource 'Rtpl' (17809) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"3FF0 0000 0000 0000 408F 4000 0000 0000 4059 0000 0000 0000";
// camera pixel size, µm: 0.0001 to 10000, at first 6.45.
resource 'Rtpl' (17810) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"3F1A 36E2 EB1C 432D 40C3 8800 0000 0000 4019 CCCC CCCC CCCD";
// binning: 1 to 16, at first 1.0.
resource 'Rtpl' (17811) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"3FF0 0000 0000 0000 4030 0000 0000 0000 3FF0 0000 0000 0000";
// medium refractive index: 0.1 to 5, at first 1.515.
resource 'Rtpl' (17812) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"3FB9 9999 9999 999A 4014 0000 0000 0000 3FF8 3D70 A3D7 0A3D";
// lens aperture: 0.0001 to 100, at first 1.3.
resource 'Rtpl' (17813) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"3F1A 36E2 EB1C 432D 4059 0000 0000 0000 3FF4 CCCC CCCC CCCD";
// emission wavelength, nm: 100 to 2000, at first 520.0.
resource 'Rtpl' (17814) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"4059 0000 0000 0000 409F 4000 0000 0000 4080 4000 0000 0000";
// neighbours: 0 to 20, at first 1.0.
resource 'Rtpl' (17831) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"0000 0000 0000 0000 4034 0000 0000 0000 3FF0 0000 0000 0000";

resource 'DLOG' (17800, "Haze removal") {
    {0, 0, 470, 730}, movableDBoxProc, invisible, noGoAway, 0, 17800, "Haze Removal", alertPositionParentWindow
};

resource 'DITL' (17800) {
    {
        {440, 640, 460, 720}, button { enabled, "OK#100" }; // 1
        {440, 550, 460, 630}, button { enabled, "Cancel#101" }; // 2
        {10, 10, 250, 300}, userItem { disabled }; // 3
        {262, 20, 278, 110}, staticText { disabled, "Removal:" }; // 4
        {262, 115, 278, 175}, editText { enabled, "@$CValidatedText$Rtpl$17805" }; // 5
        {288, 115, 304, 175}, editText { enabled, "@$CValidatedText$Rtpl$17806" }; // 6
        {314, 115, 330, 175}, editText { enabled, "@$CValidatedText$Rtpl$17807" }; // 7
        {20, 160, 36, 225}, editText { enabled, "@$CValidatedText$Rtpl$17808" }; // 8
        {46, 160, 62, 225}, editText { enabled, "@$CValidatedText$Rtpl$17809" }; // 9
        {72, 160, 88, 225}, editText { enabled, "@$CValidatedText$Rtpl$17810" }; // 10
        {98, 160, 114, 225}, editText { enabled, "@$CValidatedText$Rtpl$17811" }; // 11
        {124, 160, 140, 225}, editText { enabled, "@$CValidatedText$Rtpl$17812" }; // 12
        {150, 160, 166, 225}, editText { enabled, "@$CValidatedText$Rtpl$17813" }; // 13
        {176, 160, 192, 225}, editText { enabled, "@$CValidatedText$Rtpl$17814" }; // 14
        {202, 20, 218, 155}, radioButton { enabled, "Neighbours:#17817//2" }; // 15
        {288, 20, 304, 110}, staticText { disabled, "Gain:" }; // 16
        {346, 20, 362, 170}, checkBox { enabled, "Smoothing#17810" }; // 17
        {366, 20, 382, 170}, checkBox { enabled, "Shadow#17811" }; // 18
        {10, 320, 266, 576}, staticText { disabled, "@$CKRVPreview$Rtpl$17819" }; // 19
        {272, 320, 284, 576}, staticText { disabled, "@$CProgressBarPane$Rtpl$17820" }; // 20
        {314, 20, 330, 110}, staticText { disabled, "Offset:" }; // 21
        {20, 20, 36, 155}, staticText { disabled, "Z spacing (µm):" }; // 22
        {46, 20, 62, 155}, staticText { disabled, "Magnification:" }; // 23
        {72, 20, 88, 155}, staticText { disabled, "Camera pixel (µm):" }; // 24
        {98, 20, 114, 155}, staticText { disabled, "Camera binning:" }; // 25
        {292, 320, 308, 445}, radioButton { enabled, "Current layer//3*" }; // 26
        {292, 450, 308, 600}, radioButton { enabled, "Selected layers//3" }; // 27
        {262, 190, 372, 310}, staticText { enabled, "@$CNewIrisPane$Rtpl$17828" }; // 28
        {124, 20, 140, 155}, staticText { disabled, "Medium refr. index:" }; // 29
        {150, 20, 166, 155}, staticText { disabled, "Lens aperture:" }; // 30
        {202, 160, 218, 225}, editText { enabled, "@$CValidatedText$Rtpl$17831" }; // 31
        {226, 20, 242, 200}, radioButton { enabled, "Nearest neighbours only#17818//2*" }; // 32
        {222, 215, 242, 290}, button { enabled, "Apply#17812" }; // 33
        {282, 178, 306, 194}, staticText { enabled, "@$CNeoArrowButton$Rtpl$17834" }; // 34
        {308, 178, 332, 194}, staticText { enabled, "@$CNeoArrowButton$Rtpl$17835" }; // 35
        {176, 20, 192, 155}, staticText { disabled, "Emission (nm):" }; // 36
        {0, 0, 0, 0}, staticText { disabled, "" }; // 37
        {0, 0, 0, 0}, staticText { disabled, "" }; // 38
        {0, 0, 0, 0}, staticText { disabled, "" }; // 39
        {0, 0, 0, 0}, staticText { disabled, "" }; // 40
        {0, 0, 0, 0}, staticText { disabled, "" }; // 41
        {174, 230, 194, 295}, staticText { enabled, "@$CBetterPopupPane$Rtpl$17842" }; // 42
        {318, 320, 338, 520}, staticText { enabled, "@$CBetterPopupPane$Rtpl$17843" }; // 43
        {318, 526, 338, 548}, button { enabled, "<#17813" }; // 44
        {318, 552, 338, 574}, button { enabled, ">#17814" }; // 45
        {404, 320, 424, 470}, button { enabled, "Make One Layer#17815" }; // 46
        {348, 320, 364, 560}, radioButton { enabled, "Results in a new document//4" }; // 47
        {368, 320, 384, 560}, radioButton { enabled, "Results in this document//4*" }; // 48
        {0, 0, 0, 0}, staticText { disabled, "" }; // 49
        {10, 584, 266, 604}, staticText { disabled, "@$CKRVLayerScalePane$Rtpl$17850" }; // 50
        {386, 20, 402, 170}, checkBox { enabled, "Auto gain#17816" }; // 51
        {0, 0, 0, 0}, staticText { disabled, "" }; // 52
        {122, 230, 142, 295}, staticText { enabled, "@$CBetterPopupPane$Rtpl$17853" }; // 53
    }
};
