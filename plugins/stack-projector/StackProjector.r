// The stack-projector plug-in: its module descriptor, its menu item, the names of the layers it makes, its progress
// texts, its task's name, the warning before projecting layers that are neither grey nor 32-bit colour, and the
// projection dialog with its item templates and icons. The module's resources are numbered from its resource
// base, 23300.

resource 'MDIR' (23300) {
    ostype 'PLG+', ostype '3DPJ', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 23300, word 23300
};
resource 'STR ' (23300) { "Stack Projector" };

resource 'STR#' (23300, "Menu item", purgeable) {
    "3-D Projection…";
};

resource 'STR#' (23301, "Texts", purgeable) {
    "Projection "; // 1: the new layers' names go on with their number
    "3-D Projection"; // 2: the progress window's title
    "Rendering the first frame…"; // 3
    "^0 frames rendered, rendering the next…"; // 4
    "Rendering the second frame…"; // 5
};

resource 'STR#' (23350, "Task names", purgeable) {
    "3-D Projection of the Selected Layers";
};

resource 'ALRT' (23301, "Depth warning", purgeable) {
    {0, 0, 120, 380}, 23301, { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionParentWindow
};
resource 'DITL' (23301, purgeable) {
    {
        {85, 290, 105, 360}, button { enabled, "Project" };
        {85, 200, 105, 280}, button { enabled, "Cancel" };
        {15, 70, 75, 360}, staticText { disabled, "Some selected layers are neither grey nor 32-bit colour: they are projected through their colours into 32-bit layers." };
    }
};

// The quality of the preview.
resource 'MENU' (23302, "Preview quality") {
    23302, textMenuProc, allEnabled, enabled, "",
    {
        "Full", noIcon, noKey, noMark, plain;
        "Half", noIcon, noKey, noMark, plain;
        "Wireframe", noIcon, noKey, noMark, plain;
    }
};

// The preview's busy indicator, eight frames of a turning ring.
resource 'cicn' (23310) png "pictures/busy-0.png";
resource 'cicn' (23311) png "pictures/busy-1.png";
resource 'cicn' (23312) png "pictures/busy-2.png";
resource 'cicn' (23313) png "pictures/busy-3.png";
resource 'cicn' (23314) png "pictures/busy-4.png";
resource 'cicn' (23315) png "pictures/busy-5.png";
resource 'cicn' (23316) png "pictures/busy-6.png";
resource 'cicn' (23317) png "pictures/busy-7.png";
// The colour windows' sliders: bar start, end and middle, centre piece, minimum and maximum thumbs.
resource 'cicn' (23340) png "pictures/slider-start.png";
resource 'cicn' (23341) png "pictures/slider-end.png";
resource 'cicn' (23342) png "pictures/slider-middle.png";
resource 'cicn' (23343) png "pictures/slider-centre.png";
resource 'cicn' (23344) png "pictures/slider-thumb-min.png";
resource 'cicn' (23345) png "pictures/slider-thumb-max.png";

// Item templates: the pane's words (visible, active, wants clicks, then width, height and place, which the
// dialog fills in, sizing, refresh and clipping), then the class's own fields.
// Number fields: panorama (bounds, scales, position), one line, editable, unlimited length, no integer limits;
// the field type (1 digits, 2 a decimal number, 4 a signed whole number), decimals, limits and first value.
// angles and increments: -359 to 359, at first 0.
resource 'Rtpl' (23320) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0004 0000"
    $"C076 7000 0000 0000 4076 7000 0000 0000 0000 0000 0000 0000";
// number of frames: 1 to 3600, at first 1.
resource 'Rtpl' (23321) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"3FF0 0000 0000 0000 40AC 2000 0000 0000 3FF0 0000 0000 0000";
// slice spacing: 0.01 to 1000, at first 1.00.
resource 'Rtpl' (23322) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 0002"
    $"3F84 7AE1 47AE 147B 408F 4000 0000 0000 3FF0 0000 0000 0000";
// window minimum: 0 to 255, at first 0.
resource 'Rtpl' (23323) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"0000 0000 0000 0000 406F E000 0000 0000 0000 0000 0000 0000";
// window maximum: 0 to 255, at first 255.
resource 'Rtpl' (23324) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"0000 0000 0000 0000 406F E000 0000 0000 406F E000 0000 0000";
// The preview: the colour hand cursors, the whole image fitted in.
resource 'Rtpl' (23325) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0000";
// The quality pop-up with its menu.
resource 'Rtpl' (23326) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 5B06";
// A window's slider: across, with range thumbs; bar middle, start and end, centre piece, minimum and maximum thumbs.
resource 'Rtpl' (23327) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0001 5B2C 5B2D 5B2E 5B2F 0000 5B30 0000 5B31 0000";
// Arrows: the layer palette's icons, then the plus and minus commands, upright.
resource 'Rtpl' (23330) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 5B24 0000 5B25 0100";
resource 'Rtpl' (23331) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 5B0E 0000 5B0F 0100";
resource 'Rtpl' (23332) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 5B10 0000 5B11 0100";
resource 'Rtpl' (23333) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 5B12 0000 5B13 0100";
resource 'Rtpl' (23334) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 5B18 0000 5B19 0100";
resource 'Rtpl' (23335) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 5B1A 0000 5B1B 0100";
resource 'Rtpl' (23336) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 5B1C 0000 5B1D 0100";
resource 'Rtpl' (23337) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 5B22 0000 5B23 0100";

resource 'DLOG' (23300, "3-D projection") {
    {0, 0, 420, 632}, movableDBoxProc, invisible, noGoAway, 0, 23300, "3-D Projection", alertPositionParentWindow
};

resource 'DITL' (23300) {
    {
        {390, 530, 410, 620}, button { enabled, "Render#100" }; // 1
        {390, 440, 410, 520}, button { enabled, "Cancel#101" }; // 2
        {338, 14, 354, 74}, staticText { disabled, "Preview:" }; // 3
        {14, 12, 270, 268}, staticText { disabled, "@$CGWorldPreviewPane$Rtpl$23325" }; // 4
        {336, 76, 356, 200}, staticText { enabled, "@$CBetterPopupPane$Rtpl$23326" }; // 5
        {282, 296, 298, 390}, staticText { disabled, "Slice spacing:" }; // 6
        {282, 392, 298, 450}, editText { enabled, "@$CValidatedText$Rtpl$23322" }; // 7
        {278, 452, 302, 468}, staticText { enabled, "@$CNeoArrowButton$Rtpl$23330" }; // 8
        {308, 296, 324, 420}, checkBox { enabled, "Fill gaps#23340" }; // 9
        {52, 330, 68, 380}, editText { enabled, "@$CValidatedText$Rtpl$23320" }; // 10
        {48, 382, 72, 398}, staticText { enabled, "@$CNeoArrowButton$Rtpl$23331" }; // 11
        {78, 330, 94, 380}, editText { enabled, "@$CValidatedText$Rtpl$23320" }; // 12
        {74, 382, 98, 398}, staticText { enabled, "@$CNeoArrowButton$Rtpl$23332" }; // 13
        {104, 330, 120, 380}, editText { enabled, "@$CValidatedText$Rtpl$23320" }; // 14
        {100, 382, 124, 398}, staticText { enabled, "@$CNeoArrowButton$Rtpl$23333" }; // 15
        {52, 420, 68, 470}, editText { enabled, "@$CValidatedText$Rtpl$23320" }; // 16
        {48, 472, 72, 488}, staticText { enabled, "@$CNeoArrowButton$Rtpl$23334" }; // 17
        {78, 420, 94, 470}, editText { enabled, "@$CValidatedText$Rtpl$23320" }; // 18
        {74, 472, 98, 488}, staticText { enabled, "@$CNeoArrowButton$Rtpl$23335" }; // 19
        {104, 420, 120, 470}, editText { enabled, "@$CValidatedText$Rtpl$23320" }; // 20
        {100, 472, 124, 488}, staticText { enabled, "@$CNeoArrowButton$Rtpl$23336" }; // 21
        {130, 420, 146, 470}, editText { enabled, "@$CValidatedText$Rtpl$23321" }; // 22
        {126, 472, 150, 488}, staticText { enabled, "@$CNeoArrowButton$Rtpl$23337" }; // 23
        {32, 330, 48, 410}, staticText { disabled, "Start" }; // 24
        {32, 420, 48, 560}, staticText { disabled, "Step per frame" }; // 25
        {52, 300, 68, 326}, staticText { disabled, "x:" }; // 26
        {78, 300, 94, 326}, staticText { disabled, "y:" }; // 27
        {104, 300, 120, 326}, staticText { disabled, "z:" }; // 28
        {130, 300, 146, 410}, staticText { disabled, "Frames:" }; // 29
        {14, 296, 30, 500}, staticText { disabled, "Angles in degrees" }; // 30
        {170, 296, 186, 500}, staticText { disabled, "Windows" }; // 31
        {0, 0, 0, 0}, staticText { disabled, "" }; // 32
        {0, 0, 0, 0}, staticText { disabled, "" }; // 33
        {0, 0, 0, 0}, staticText { disabled, "" }; // 34
        {308, 430, 324, 610}, checkBox { enabled, "Stereo (red/cyan)#23341" }; // 35
        {328, 296, 344, 420}, checkBox { enabled, "Depth cueing#23342" }; // 36
        {282, 474, 298, 610}, staticText { disabled, "" }; // 37
        {192, 296, 208, 336}, staticText { disabled, "Red:" }; // 38
        {192, 338, 208, 372}, editText { enabled, "@$CValidatedText$Rtpl$23323" }; // 39
        {192, 378, 208, 578}, staticText { enabled, "@$CRangeSliderPane$Rtpl$23327" }; // 40
        {192, 582, 208, 616}, editText { enabled, "@$CValidatedText$Rtpl$23324" }; // 41
        {216, 296, 232, 336}, staticText { disabled, "Green:" }; // 42
        {216, 338, 232, 372}, editText { enabled, "@$CValidatedText$Rtpl$23323" }; // 43
        {216, 378, 232, 578}, staticText { enabled, "@$CRangeSliderPane$Rtpl$23327" }; // 44
        {216, 582, 232, 616}, editText { enabled, "@$CValidatedText$Rtpl$23324" }; // 45
        {240, 296, 256, 336}, staticText { disabled, "Blue:" }; // 46
        {240, 338, 256, 372}, editText { enabled, "@$CValidatedText$Rtpl$23323" }; // 47
        {240, 378, 256, 578}, staticText { enabled, "@$CRangeSliderPane$Rtpl$23327" }; // 48
        {240, 582, 256, 616}, editText { enabled, "@$CValidatedText$Rtpl$23324" }; // 49
        {0, 0, 0, 0}, staticText { disabled, "" }; // 50
        {8, 6, 326, 274}, userItem { disabled }; // 51
        {8, 288, 156, 624}, userItem { disabled }; // 52
        {164, 288, 266, 624}, userItem { disabled }; // 53
        {300, 14, 316, 28}, staticText { disabled, "x" }; // 54
        {300, 86, 316, 100}, staticText { disabled, "y" }; // 55
        {300, 158, 316, 172}, staticText { disabled, "z" }; // 56
        {300, 30, 316, 80}, staticText { disabled, "0" }; // 57
        {300, 102, 316, 152}, staticText { disabled, "0" }; // 58
        {300, 174, 316, 224}, staticText { disabled, "0" }; // 59
        {280, 14, 296, 64}, staticText { disabled, "Frame" }; // 60
        {280, 66, 296, 120}, staticText { disabled, "1" }; // 61
        {390, 14, 410, 170}, button { enabled, "Render This Frame#23334" }; // 62
    }
};

// The texts of the module's own failures.
resource 'Estr' (23300, purgeable) {
    pstring "No layer is selected to project: select the layers of the stack first."
};
resource 'Estr' (23301, purgeable) {
    pstring "The projection's slice spacing or a colour window is out of range, or a layer's depth cannot be projected."
};
resource 'Estr' (23302, purgeable) {
    pstring "The projection has no document to work on."
};

// The task's set-up panel in the task runner: depth cueing, stereo and fill gaps are its items 5, 6 and 7.
resource 'DITL' (23351, "Projection task") {
    {
        {0, 0, 0, 0}, staticText { disabled, "" }; // 1
        {0, 0, 0, 0}, staticText { disabled, "" }; // 2
        {0, 0, 0, 0}, staticText { disabled, "" }; // 3
        {0, 0, 0, 0}, staticText { disabled, "" }; // 4
        {10, 10, 26, 250}, checkBox { enabled, "Depth cueing" }; // 5
        {30, 10, 46, 250}, checkBox { enabled, "Stereo (red/cyan)" }; // 6
        {50, 10, 66, 250}, checkBox { enabled, "Fill gaps" }; // 7
    }
};
