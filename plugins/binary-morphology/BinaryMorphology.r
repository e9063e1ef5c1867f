// The binary-morphology plug-in: its module descriptor, menu, task and progress texts, the Boolean and erosion
// dialogs with the templates of their items, and the operator menu. The module's resources are numbered from its
// resource base, 17700.

resource 'MDIR' (17700) {
    ostype 'PLG+', ostype 'BiOp', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17700, word 17700
};
resource 'STR ' (17700) { "Binary Morphology" };

// The menu items.
resource 'STR#' (17700, "Menu items", purgeable) {
    "Boolean Operations…"; // 1
    "Erosion and Dilation…"; // 2
};

resource 'STR#' (17750, "Task names", purgeable) {
    "Boolean Operation on Named Layers";
    "Boolean Operations Dialog";
};

// Messages of the named-layers task.
resource 'STR#' (17702, "Task messages", purgeable) {
    "The left-hand layer was not found: nothing was made."; // 1
    "The right-hand layer was not found: nothing was made."; // 2
    "The right-hand layer is not a binary layer: nothing was made."; // 3
    "The objects of the layer \"%1\" could not be worked on: nothing was made."; // 4
};

resource 'STR#' (17703, "Dialog texts", purgeable) {
    "The objects of the layer \"%1\" could not be worked on."; // 1
    "Boolean Operation"; // 2: progress window title
    "Erosion and Dilation"; // 3: progress window title
};

resource 'STR#' (17704, "Boolean progress", purgeable) { "Combining the layers…"; };
resource 'STR#' (17705, "Opening progress", purgeable) { "Eroding…"; "Dilating…"; };
resource 'STR#' (17706, "Closing progress", purgeable) { "Dilating…"; "Eroding…"; };
resource 'STR#' (17707, "Erosion progress", purgeable) { "Eroding…"; };
resource 'STR#' (17708, "Dilation progress", purgeable) { "Dilating…"; };
resource 'STR#' (17709, "Feature dilation progress", purgeable) { "Dilating, keeping objects apart…"; };

resource 'Estr' (17701, purgeable) {
    pstring "The objects of the left-hand layer could not be found: there may be too many of them."
};
resource 'Estr' (17702, purgeable) {
    pstring "The pixels of the right-hand layer could not be gathered: there may be too many of them."
};
resource 'Estr' (17703, purgeable) {
    pstring "The objects of the layer could not be dilated apart: there may be too many of them."
};

// Operators: item n is operator code n.
resource 'MENU' (17701, "Operators") {
    17701, textMenuProc, allEnabled, enabled, "",
    {
        "AND", noIcon, noKey, noMark, plain;
        "OR", noIcon, noKey, noMark, plain;
        "NAND", noIcon, noKey, noMark, plain;
        "NOR", noIcon, noKey, noMark, plain;
        "XOR", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Feature AND", noIcon, noKey, noMark, plain;
        "Feature NAND", noIcon, noKey, noMark, plain;
    }
};

// Item templates: the pane's words (visible, active, wants clicks, then width, height and place, which the
// dialog fills in, sizing, refresh and clipping), then the class's own fields.
// Previews: the colour hand cursors, fitted.
resource 'Rtpl' (17710) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0000";
// Layer pop-ups: no menu resource, the layers make the menu.
resource 'Rtpl' (17711) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF";
// The operator pop-up.
resource 'Rtpl' (17712) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 4525";
// The progress bar: no patterns, maximum 100.
resource 'Rtpl' (17713) $"0001 0000 0000 0000 0000 0000 0000 0004 0004 0000 0000 0000 0000 0000 0000 0064";
// A whole-number field: type 1 (digits), no decimals; the dialog sets its limits.
resource 'Rtpl' (17714) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";

resource 'DLOG' (17700, "Boolean operations") {
    {0, 0, 320, 560}, movableDBoxProc, invisible, noGoAway, 0, 17700, "Boolean Operations", alertPositionParentWindow
};

resource 'DITL' (17700) {
    {
        {285, 470, 305, 540}, button { enabled, "OK#100" }; // 1
        {285, 380, 305, 460}, button { enabled, "Cancel#101" }; // 2
        {34, 20, 194, 180}, staticText { disabled, "@$CLayerPreviewPane$Rtpl$17710" }; // 3: lhs
        {34, 200, 194, 360}, staticText { disabled, "@$CLayerPreviewPane$Rtpl$17710" }; // 4: rhs
        {34, 380, 194, 540}, staticText { disabled, "@$CGWorldPreviewPane$Rtpl$17710" }; // 5: result
        {204, 20, 224, 180}, staticText { enabled, "@$CLayerPopupPane$Rtpl$17711" }; // 6: lhs layer
        {204, 200, 224, 360}, staticText { enabled, "@$CLayerPopupPane$Rtpl$17711" }; // 7: rhs layer
        {204, 380, 224, 540}, staticText { enabled, "@$CBetterPopupPane$Rtpl$17712" }; // 8: operator
        {236, 380, 248, 540}, staticText { disabled, "@$CProgressBarPane$Rtpl$17713" }; // 9
        {12, 20, 28, 180}, staticText { disabled, "Left-hand layer:" }; // 10
        {12, 200, 28, 360}, staticText { disabled, "Right-hand binary layer:" }; // 11
        {12, 380, 28, 540}, staticText { disabled, "Result:" }; // 12
    }
};

resource 'DLOG' (17701, "Erosion") {
    {0, 0, 420, 600}, movableDBoxProc, invisible, noGoAway, 0, 17701, "Erosion and Dilation", alertPositionParentWindow
};

resource 'DITL' (17701) {
    {
        {385, 510, 405, 580}, button { enabled, "OK#100" }; // 1
        {385, 420, 405, 500}, button { enabled, "Cancel#101" }; // 2
        {34, 20, 214, 200}, staticText { disabled, "@$CLayerPreviewPane$Rtpl$17710" }; // 3: source
        {224, 20, 244, 200}, staticText { enabled, "@$CLayerPopupPane$Rtpl$17711" }; // 4: source layer
        {34, 215, 50, 390}, radioButton { enabled, "Opening#17705//1*" }; // 5
        {54, 215, 70, 390}, radioButton { enabled, "Closing#17706//1" }; // 6
        {74, 215, 90, 390}, radioButton { enabled, "Erosion#17707//1" }; // 7
        {94, 215, 110, 390}, radioButton { enabled, "Dilation#17708//1" }; // 8
        {114, 215, 130, 390}, radioButton { enabled, "Dilation, objects kept apart#17709//1" }; // 9
        {150, 275, 166, 320}, editText { enabled, "@$CValidatedText$Rtpl$17714" }; // 10: passes
        {150, 215, 166, 270}, staticText { disabled, "Passes:" }; // 11
        {265, 20, 281, 230}, radioButton { enabled, "Invert the layer#17712//2*" }; // 12
        {265, 240, 281, 580}, staticText { disabled, "The preview shows the layer inverted." }; // 13
        {365, 20, 381, 230}, checkBox { enabled, "Flag" }; // 14
        {290, 20, 306, 230}, radioButton { enabled, "All eight neighbours#17715//2" }; // 15
        {290, 330, 306, 365}, editText { enabled, "@$CValidatedText$Rtpl$17714" }; // 16: count
        {290, 240, 306, 325}, staticText { disabled, "Join beyond:" }; // 17
        {315, 40, 331, 230}, checkBox { enabled, "Alternate on odd passes" }; // 18
        {315, 330, 331, 365}, editText { enabled, "@$CValidatedText$Rtpl$17714" }; // 19: alternate count
        {315, 240, 331, 325}, staticText { disabled, "Odd passes:" }; // 20
        {340, 20, 356, 230}, radioButton { enabled, "Chosen neighbours#17721//2" }; // 21
        {340, 240, 356, 325}, staticText { disabled, "Neighbours:" }; // 22
        {340, 330, 356, 348}, checkBox { enabled, "" }; // 23: top-left
        {340, 350, 356, 368}, checkBox { enabled, "" }; // 24: top
        {340, 370, 356, 388}, checkBox { enabled, "" }; // 25: top-right
        {358, 330, 374, 348}, checkBox { enabled, "" }; // 26: left
        {358, 370, 374, 388}, checkBox { enabled, "" }; // 27: right
        {376, 330, 392, 348}, checkBox { enabled, "" }; // 28: bottom-left
        {376, 350, 392, 368}, checkBox { enabled, "" }; // 29: bottom
        {376, 370, 392, 388}, checkBox { enabled, "" }; // 30: bottom-right
        {12, 400, 28, 580}, staticText { disabled, "Result:" }; // 31
        {12, 20, 28, 200}, staticText { disabled, "Binary layer:" }; // 32
        {34, 400, 214, 580}, staticText { disabled, "@$CGWorldPreviewPane$Rtpl$17710" }; // 33: result
        {224, 400, 236, 580}, staticText { disabled, "@$CProgressBarPane$Rtpl$17713" }; // 34
        {148, 325, 168, 345}, button { enabled, "+#17750" }; // 35
        {148, 350, 168, 370}, button { enabled, "-#17751" }; // 36
        {288, 370, 308, 390}, button { enabled, "+#17752" }; // 37
        {288, 395, 308, 415}, button { enabled, "-#17753" }; // 38
        {313, 370, 333, 390}, button { enabled, "+#17754" }; // 39
        {313, 395, 333, 415}, button { enabled, "-#17755" }; // 40
        {245, 215, 261, 580}, staticText { disabled, "Which pixels change:" }; // 41
    }
};
