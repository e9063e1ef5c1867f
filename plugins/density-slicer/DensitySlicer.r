// The density-slicer plug-in: its module descriptor, menu, dialog, task and trace texts, the density slicing
// dialog with the templates of its items, the range sliders' pictures and the failures' texts. The module's
// resources are numbered from its resource base, 18500.

resource 'MDIR' (18500) {
    ostype 'PLG+', ostype 'DNSL', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 18500, word 18500
};
resource 'STR ' (18500) { "Density Slicer" };

resource 'STR#' (18500, "Menu", purgeable) {
    "Density Slicing…"; // 1
};

resource 'STR#' (18501, "Dialog texts", purgeable) {
    " slice"; // 1: added to a slice layer's name
    "Save Density Slice Settings"; // 2
    "Load Density Slice Settings"; // 3
    "Slicing the selected layers…"; // 4: the progress message
    "Density Slicing"; // 5: the progress title
    "The image has %1 significant bits: the ranges are its grey values."; // 6
    "The layer \"%1\" was not sliced: its bit depth is not the current layer's."; // 7
    "Density Slice Settings"; // 8: the settings file's default name
};

resource 'STR#' (18502, "Channels", purgeable) {
    "Red:"; "Green:"; "Blue:"; "Hue:"; "Saturation:"; "Intensity:";
};

resource 'STR#' (18550, "Task names", purgeable) {
    "Slice the Current Layer";
    "Slice the Selected Layers";
    "Density Slicing…";
};

resource 'STR#' (18551, "Task messages", purgeable) {
    "Some range values were outside the image's levels and have been corrected."; // 1
    "There is no current layer to slice."; // 2
    "The current layer cannot be sliced: it is a binary or an information layer."; // 3
};

resource 'Estr' (18500, purgeable) {
    pstring "Density slicing needs an image layer to slice: a selected layer that is not locked."
};
resource 'Estr' (18501, purgeable) {
    pstring "Taking the ranges from the selection needs a selection on the image."
};
resource 'Estr' (18502, purgeable) {
    pstring "The file is not a density slicing settings file: it holds 32 or 33 bytes, each range's minimum at most its maximum."
};

resource 'ALRT' (18501, purgeable) {
    {0, 0, 110, 400}, 18501,
    { OK, visible, silent; OK, visible, silent; OK, visible, silent; OK, visible, silent },
    alertPositionMainScreen
};
resource 'DITL' (18501, purgeable) {
    {
        {78, 318, 98, 388}, button { enabled, "OK" };
        {12, 68, 66, 388}, staticText { disabled,
            "Some selected layers were not sliced: their bit depth is not the current layer's. The session log names them." };
    }
};

resource 'MENU' (18508, "Preview size") {
    18508, textMenuProc, allEnabled, enabled, "",
    {
        "Fit", noIcon, noKey, noMark, plain;
        "Actual Size", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (18512, "Mode") {
    18512, textMenuProc, allEnabled, enabled, "",
    {
        "RGB", noIcon, noKey, noMark, plain;
        "HSI", noIcon, noKey, noMark, plain;
    }
};

resource 'cicn' (18540) png "pictures/slider-start.png";
resource 'cicn' (18541) png "pictures/slider-end.png";
resource 'cicn' (18542) png "pictures/slider-middle.png";
resource 'cicn' (18543) png "pictures/slider-centre.png";
resource 'cicn' (18544) png "pictures/slider-thumb-min.png";
resource 'cicn' (18545) png "pictures/slider-thumb-max.png";

// Item templates: the pane's words (visible, active, wants clicks, then width, height and place, which the
// dialog fills in, sizing, refresh and clipping), then the class's own fields.
// The preview: the colour hand cursors, fitted.
resource 'Rtpl' (18507) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0000";
// Pop-ups with their menus: preview size, mode.
resource 'Rtpl' (18508) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 484C";
resource 'Rtpl' (18512) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 4850";
// A range field: panorama (bounds, scales, position), one line, editable, unlimited length, no integer limits;
// type 1 (digits) without decimals; the dialog sets the limits.
resource 'Rtpl' (18514) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"0000 0000 0000 0000 406F E000 0000 0000 0000 0000 0000 0000";
// A range slider: horizontal, two thumbs; caps, bar, centre piece, minimum and maximum thumbs. 279 pixels wide,
// its thumbs run 0 to 255.
resource 'Rtpl' (18515) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0001 486C 486D 486E 486F 0000 4870 0000 4871";
// A colour scale, left to right; the dialog sets its colours.
resource 'Rtpl' (18517) $"0001 0000 0000 0000 0000 0000 0000 0004 0004 0000 0000 0000 0001";
// The tint: the marker colours, yellow at first.
resource 'Rtpl' (18529) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0084 0004";

resource 'DLOG' (18500, "Density slicing") {
    {0, 0, 355, 700}, movableDBoxProc, invisible, noGoAway, 0, 18500, "Density Slicing", alertPositionParentWindow
};

resource 'DITL' (18500) {
    {
        {325, 600, 345, 680}, button { enabled, "Slice#100" }; // 1
        {325, 510, 345, 590}, button { enabled, "Cancel#101" }; // 2
        {325, 10, 345, 90}, button { enabled, "Save…#18504" }; // 3
        {325, 100, 345, 180}, button { enabled, "Load…#18505" }; // 4
        {0, 0, 0, 0}, staticText { disabled, "" }; // 5
        {0, 0, 0, 0}, staticText { disabled, "" }; // 6
        {10, 10, 266, 266}, staticText { disabled, "@$CDSPreview$Rtpl$18507" }; // 7
        {274, 10, 294, 150}, staticText { enabled, "@$CBetterPopupPane$Rtpl$18508" }; // 8
        {276, 160, 292, 270}, checkBox { enabled, "Blend tint#18502" }; // 9
        {296, 290, 312, 480}, radioButton { enabled, "Slice the current layer//1*" }; // 10
        {296, 490, 312, 690}, radioButton { enabled, "Slice the selected layers//1" }; // 11
        {10, 290, 30, 420}, staticText { enabled, "@$CBetterPopupPane$Rtpl$18512" }; // 12
        {40, 290, 56, 450}, staticText { disabled, "Red:" }; // 13
        {60, 290, 76, 340}, editText { enabled, "@$CValidatedText$Rtpl$18514" }; // 14
        {61, 346, 75, 625}, staticText { enabled, "@$CRangeSliderPane$Rtpl$18515" }; // 15
        {60, 632, 76, 682}, editText { enabled, "@$CValidatedText$Rtpl$18514" }; // 16
        {78, 358, 86, 613}, staticText { disabled, "@$CColourScalePane$Rtpl$18517" }; // 17
        {100, 290, 116, 450}, staticText { disabled, "Green:" }; // 18
        {120, 290, 136, 340}, editText { enabled, "@$CValidatedText$Rtpl$18514" }; // 19
        {121, 346, 135, 625}, staticText { enabled, "@$CRangeSliderPane$Rtpl$18515" }; // 20
        {120, 632, 136, 682}, editText { enabled, "@$CValidatedText$Rtpl$18514" }; // 21
        {138, 358, 146, 613}, staticText { disabled, "@$CColourScalePane$Rtpl$18517" }; // 22
        {160, 290, 176, 450}, staticText { disabled, "Blue:" }; // 23
        {180, 290, 196, 340}, editText { enabled, "@$CValidatedText$Rtpl$18514" }; // 24
        {181, 346, 195, 625}, staticText { enabled, "@$CRangeSliderPane$Rtpl$18515" }; // 25
        {180, 632, 196, 682}, editText { enabled, "@$CValidatedText$Rtpl$18514" }; // 26
        {198, 358, 206, 613}, staticText { disabled, "@$CColourScalePane$Rtpl$18517" }; // 27
        {224, 290, 244, 450}, button { enabled, "Grab from Selection#18503" }; // 28
        {224, 520, 244, 560}, staticText { enabled, "@$CColourPickerPane$Rtpl$18529" }; // 29
        {256, 290, 288, 690}, staticText { disabled, "" }; // 30
        {226, 470, 242, 515}, staticText { disabled, "Tint:" }; // 31
    }
};
