// The ratio-imaging plug-in: its module descriptor, menu and task texts, the ratio dialog and the hard-limits
// dialog with the templates of their items, their menus and the slider's pictures. The module's resources are
// numbered from its resource base, 17300.

resource 'MDIR' (17300) {
    ostype 'PLG+', ostype 'RATI', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17300, word 17300
};
resource 'STR ' (17300) { "Ratioing" };

resource 'STR#' (17300, "Task names", purgeable) {
    "Ratio Imaging";
    "Ratio Dialog";
};

// The menu item, then the auto-ratio task's texts.
resource 'STR#' (17303, "Task texts", purgeable) {
    "Ratio…"; // 1
    "There is no target image window."; // 2
    "The minimum ratio must lie between %1 and %2, not %3."; // 3
    "The maximum ratio must lie between %1 and %2, not %3."; // 4
    "The minimum ratio lies above the maximum ratio."; // 5
    "Threshold A must lie between %1 and %2, not %3."; // 6
    "Threshold B must lie between %1 and %2, not %3."; // 7
    "RatioMin"; // 8
    "RatioMax"; // 9
    "ThresholdA"; // 10
    "ThresholdB"; // 11
    "The numerator layer was not found."; // 12
    "The denominator layer was not found."; // 13
    "The ratio task has no settings."; // 14
    "untitled"; // 15
    "0.10"; // 16
    "3.00"; // 17
    "0"; // 18
    "The ratio task could not be prepared (error %1)."; // 19
    "No image window has the title given for the ratio layer."; // 20
    "No ratio layer was made."; // 21
    "The task's intensity modulation setting is not one it knows: nothing was made."; // 22
};

resource 'STR#' (17304, "Dialog texts", purgeable) {
    "Done"; // 1
    ""; // 2
    "RatioMin"; // 3
    "RatioMax"; // 4
    "Threshold1"; // 5
    "Threshold2"; // 6
    "Save the ratio settings as:"; // 7
    "Ratio Settings"; // 8
    ""; // 9
    ""; // 10
    "Save Ratio Settings"; // 11
    "Load Ratio Settings"; // 12
    "The two deep layers differ in bit depth: choose two of one depth."; // 13
    "Layers of these kinds cannot be ratioed."; // 14
};

resource 'Estr' (17303, purgeable) {
    pstring "A deep grey numerator can only be ratioed over a deep grey denominator of the same depth."
};
resource 'Estr' (17310, purgeable) {
    pstring "The file is not a ratio settings file, or the settings in it cannot be used: nothing was changed."
};

// Colour tables: seven fixed items, then the palette files.
resource 'MENU' (17303, "Colour tables") {
    17303, textMenuProc, allEnabled, enabled, "",
    {
        "Layer's own", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Grey", noIcon, noKey, noMark, plain;
        "System colours", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Custom", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (17305, "Intensity modulation") {
    17305, textMenuProc, allEnabled, enabled, "",
    {
        "None", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Numerator", noIcon, noKey, noMark, plain;
        "Denominator", noIcon, noKey, noMark, plain;
        "Average of both", noIcon, noKey, noMark, plain;
        "Brighter of both", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (17306, "Sort orders") {
    17306, textMenuProc, allEnabled, enabled, "",
    {
        "As in the document", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "By layer ID", noIcon, noKey, noMark, plain;
        "By name", noIcon, noKey, noMark, plain;
        "As stored", noIcon, noKey, noMark, plain;
        "By time", noIcon, noKey, noMark, plain;
        "By type", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Descending", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (17307, "Preview scale") {
    17307, textMenuProc, allEnabled, enabled, "",
    {
        "Fit", noIcon, noKey, noMark, plain;
        "Actual size", noIcon, noKey, noMark, plain;
    }
};

resource 'CNTL' (17337, "Modulation") { {0, 0, 20, 200}, 1, visible, 0, 17305, popupMenuProc, 0, "" };

resource 'cicn' (17340) png "pictures/slider-start.png";
resource 'cicn' (17341) png "pictures/slider-end.png";
resource 'cicn' (17342) png "pictures/slider-middle.png";
resource 'cicn' (17343) png "pictures/slider-centre.png";
resource 'cicn' (17344) png "pictures/slider-thumb-min.png";
resource 'cicn' (17345) png "pictures/slider-thumb-max.png";
resource 'cicn' (17346) png "pictures/slider-thumb.png";

// Item templates: the pane's words (visible, active, wants clicks, then width, height and place, which the
// dialog fills in, sizing, refresh and clipping), then the class's own fields.
// The ratio range slider: horizontal, two thumbs; caps, bar, centre piece, minimum and maximum thumbs.
resource 'Rtpl' (17318) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0001 43BC 43BD 43BE 43BF 0000 43C0 0000 43C1";
// A threshold slider: one thumb.
resource 'Rtpl' (17321) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 43BC 43BD 43BE 43C2 0000 0000 0000 0000";
// The preview: the colour hand cursors, fitted.
resource 'Rtpl' (17311) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0000";
// Pop-ups with their menus: preview scale, colour tables, sort orders.
resource 'Rtpl' (17314) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 439B";
resource 'Rtpl' (17315) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 4397";
resource 'Rtpl' (17328) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 439A";
// A number field: panorama (bounds, scales, position), one line, editable, unlimited length, no integer limits;
// type 2 (a decimal number) in the general form, or type 1 (digits) without decimals; no limits yet, value 0.
resource 'Rtpl' (17317) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'Rtpl' (17320) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";

resource 'DLOG' (17300, "Ratio") {
    {0, 0, 470, 700}, movableDBoxProc, invisible, noGoAway, 0, 17300, "Ratio Imaging", alertPositionParentWindow
};

resource 'DITL' (17300) {
    {
        {435, 610, 455, 680}, button { enabled, "Cancel#101" }; // 1: ends the dialog
        {435, 520, 455, 600}, button { enabled, "Make#17300" }; // 2
        {12, 20, 28, 200}, staticText { disabled, "Numerator (A):" }; // 3
        {12, 220, 28, 400}, staticText { disabled, "Denominator (B):" }; // 4
        {435, 20, 455, 100}, button { enabled, "Save…#17302" }; // 5
        {32, 20, 212, 200}, userItem { enabled }; // 6: the numerator list's scroll pane
        {0, 0, 1, 1}, userItem { disabled }; // 7: the numerator list
        {32, 220, 212, 400}, userItem { enabled }; // 8: the denominator list's scroll pane
        {0, 0, 1, 1}, userItem { disabled }; // 9: the denominator list
        {435, 110, 455, 190}, button { enabled, "Load…#17303" }; // 10
        {32, 420, 272, 680}, staticText { disabled, "@$CLayerPreviewPane$Rtpl$17311" }; // 11: preview
        {435, 200, 455, 290}, button { enabled, "Limits…#17304" }; // 12
        {12, 420, 28, 680}, staticText { disabled, "Preview:" }; // 13
        {280, 420, 300, 540}, staticText { enabled, "@$CBetterPopupPane$Rtpl$17314" }; // 14: scale
        {280, 550, 300, 680}, staticText { enabled, "@$CBetterPopupPane$Rtpl$17315" }; // 15: colours
        {260, 20, 276, 200}, staticText { disabled, "Ratio range (A/B):" }; // 16
        {282, 20, 298, 90}, editText { enabled, "@$CValidatedText$Rtpl$17317" }; // 17: minimum
        {282, 100, 298, 320}, staticText { enabled, "@$CRatioRangeSlider$Rtpl$17318" }; // 18
        {282, 330, 298, 400}, editText { enabled, "@$CValidatedText$Rtpl$17317" }; // 19: maximum
        {330, 110, 346, 170}, editText { enabled, "@$CValidatedText$Rtpl$17320" }; // 20: threshold A
        {330, 180, 346, 400}, staticText { enabled, "@$CRangeSliderPane$Rtpl$17321" }; // 21
        {360, 180, 376, 400}, staticText { enabled, "@$CRangeSliderPane$Rtpl$17321" }; // 22
        {360, 110, 376, 170}, editText { enabled, "@$CValidatedText$Rtpl$17320" }; // 23: threshold B
        {330, 20, 346, 105}, staticText { disabled, "Threshold A:" }; // 24
        {360, 20, 376, 105}, staticText { disabled, "Threshold B:" }; // 25
        {218, 20, 234, 60}, staticText { disabled, "Sort:" }; // 26
        {218, 220, 234, 260}, staticText { disabled, "Sort:" }; // 27
        {216, 60, 236, 200}, staticText { enabled, "@$CViewMenuPane$Rtpl$17328" }; // 28
        {216, 260, 236, 400}, staticText { enabled, "@$CViewMenuPane$Rtpl$17328" }; // 29
        {312, 420, 328, 680}, staticText { disabled, "Intensity-modulated layer from:" }; // 30
        {262, 420, 278, 680}, staticText { disabled, "" }; // 31
        {302, 20, 318, 100}, staticText { disabled, "Mapping:" }; // 32
        {392, 20, 408, 400}, staticText { disabled, "" }; // 33
        {400, 420, 430, 680}, staticText { disabled, "" }; // 34: why the pair cannot be made
        {302, 110, 318, 200}, radioButton { enabled, "Linear//1*" }; // 35
        {302, 210, 318, 330}, radioButton { enabled, "Logarithmic//1" }; // 36
        {332, 420, 352, 620}, control { enabled, 17337 }; // 37: modulation
    }
};

resource 'DLOG' (17302, "Hard limits") {
    {0, 0, 200, 380}, movableDBoxProc, invisible, noGoAway, 0, 17302, "Hard Limits", alertPositionParentWindow
};

resource 'DITL' (17302) {
    {
        {165, 290, 185, 360}, button { enabled, "OK#100" }; // 1
        {165, 200, 185, 280}, button { enabled, "Cancel#101" }; // 2
        {15, 20, 31, 360}, staticText { disabled, "Ratio range" }; // 3
        {70, 20, 86, 360}, staticText { disabled, "Thresholds" }; // 4
        {40, 20, 56, 80}, staticText { disabled, "Lowest:" }; // 5
        {40, 85, 56, 165}, editText { enabled, "@$CValidatedText$Rtpl$17317" }; // 6
        {40, 185, 56, 250}, staticText { disabled, "Highest:" }; // 7
        {40, 255, 56, 335}, editText { enabled, "@$CValidatedText$Rtpl$17317" }; // 8
        {95, 20, 111, 80}, staticText { disabled, "A from:" }; // 9
        {95, 185, 111, 250}, staticText { disabled, "to:" }; // 10
        {95, 85, 111, 165}, editText { enabled, "@$CValidatedText$Rtpl$17317" }; // 11
        {0, 0, 1, 1}, userItem { disabled }; // 12
        {95, 255, 111, 335}, editText { enabled, "@$CValidatedText$Rtpl$17317" }; // 13
        {125, 20, 141, 80}, staticText { disabled, "B from:" }; // 14
        {125, 185, 141, 250}, staticText { disabled, "to:" }; // 15
        {125, 85, 141, 165}, editText { enabled, "@$CValidatedText$Rtpl$17317" }; // 16
        {0, 0, 1, 1}, userItem { disabled }; // 17
        {125, 255, 141, 335}, editText { enabled, "@$CValidatedText$Rtpl$17317" }; // 18
    }
};
