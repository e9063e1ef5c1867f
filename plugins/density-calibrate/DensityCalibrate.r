// The density-calibrate plug-in: its module descriptor, menu, task and dialog texts, the density calibration
// editor with the templates of its items, the set-up panel of its task and the failures' texts. The module's
// resources are numbered from its resource base, 27100.

resource 'MDIR' (27100) {
    ostype 'PLG+', ostype 'DCAL', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 27100, word 27100
};
resource 'STR ' (27100) { "Density Calibrate" };

resource 'STR#' (27100, "Menu", purgeable) {
    "Density Calibration…"; // 1
};

resource 'STR#' (27101, "Progress", purgeable) {
    "Density Calibration"; // 1: the title
    "Calibrating \"%1\"…"; // 2: the message, %1 the layer's name
};

resource 'STR#' (27102, "Dialog texts", purgeable) {
    "Index"; // 1: the input column's title of a first step
    "Ratio"; // 2
    "Calibrated"; // 3
    "Calibrated units"; // 4: the unit name until the user gives one
};

resource 'STR#' (27150, "Task names", purgeable) {
    "Apply a Saved Density Calibration"; // 1: the task of its own
    "Density Calibration…"; // 2: the editor as a task
};

resource 'Estr' (27100, purgeable) {
    pstring "Density calibration needs an 8-bit or deep grey layer."
};
resource 'Estr' (27101, purgeable) {
    pstring "Density calibration works on the current layer of an image window: no image window is in front."
};
resource 'Estr' (27102, purgeable) {
    pstring "The target document has no current layer to calibrate."
};
resource 'Estr' (27103, purgeable) {
    pstring "The current layer cannot hold a density calibration."
};
resource 'Estr' (27104, purgeable) {
    pstring "No saved density calibration setting is chosen for the task, or the one chosen was deleted."
};

resource 'MENU' (27109, "Degree") {
    27109, textMenuProc, allEnabled, enabled, "",
    {
        "None (interpolated)", noIcon, noKey, noMark, plain;
        "0 (constant)", noIcon, noKey, noMark, plain;
        "1 (linear)", noIcon, noKey, noMark, plain;
        "2 (quadratic)", noIcon, noKey, noMark, plain;
        "3 (cubic)", noIcon, noKey, noMark, plain;
        "4", noIcon, noKey, noMark, plain;
        "5", noIcon, noKey, noMark, plain;
        "6", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (27111, "View") {
    27111, textMenuProc, allEnabled, enabled, "",
    {
        "First Step", noIcon, noKey, noMark, plain;
        "Second Step", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Whole Calibration", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (27126, "Mode") {
    27126, textMenuProc, allEnabled, enabled, "",
    {
        "Points", noIcon, noKey, noMark, plain;
        "Formula", noIcon, noKey, noMark, plain;
    }
};

// Item templates (the point table and the operator list lie inside their scroll panes, which enclose them): the
// pane's words (visible, active, wants clicks, then width, height and place, which the
// dialog fills in, sizing, refresh and clipping), then the class's own fields.
// The graph: white background, blue curve, grey grid, 5 by 5 grid lines, both number bases 10.
resource 'Rtpl' (27103) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF FFFF 0000 0000 FFFF C000 C000 C000 0005 0005 4024 0000 0000 0000 4024 0000 0000 0000";
// The axes: white background, black axis. Each pane reaches past the graph's ends by its end margins, so that the
// end labels, centred on the graph's ends, have room: 16 pixels each side for the x axis, 6 above and below for
// the y axis.
resource 'Rtpl' (27113) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF FFFF 0000 0000 0000 0000 0010 0000 0010";
resource 'Rtpl' (27115) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF FFFF 0000 0000 0000 0000 0006 0000 0006";
// A scroll pane with a vertical bar: steps of 18 pixels, no overlap.
resource 'Rtpl' (27105) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0012 0012 0000 0000 0000 0001 0000";
// The point table: panorama (bounds, scales, position), one row 18 high, two columns 70 wide, one cell at a
// time, no double-click command, grid lines of 1 pixel.
resource 'Rtpl' (27106) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0000 0000 0000 0000 0001 0001 0000 0000 0001 0012 0002 0046 0000 0001 0000 0000 0000 0001 0008 0000 0001 0008 0000";
// The operator list: the same without rows, one column.
resource 'Rtpl' (27129) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0000 0000 0000 0000 0001 0001 0000 0000 0000 0010 0001 00AA 0000 0001 0000 0000 0000 0000 0008 0000 0000 0008 0000";
// Pop-ups with their menus: degree, view, mode.
resource 'Rtpl' (27109) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 69E5";
resource 'Rtpl' (27111) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 69E7";
resource 'Rtpl' (27126) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 69F6";
// The offset: panorama, one line, editable; type 2 (a real number) with 4 decimals; the dialog lifts the limits.
resource 'Rtpl' (27110) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF 0000 0000 0000 0000 0000 0000 0000 0002 0004 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
// The formula: any text, no limits.
resource 'Rtpl' (27127) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF 0000 0000 0000 0000 0000 0000 0000 0006 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
// The colour bar, left to right; the dialog gives it the layer's colours.
resource 'Rtpl' (27114) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0007 0001";
// The step sets, signature 'DCAL'.
resource 'Rtpl' (27119) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 4443 414C 0000";
// Plain panes: the unit name and the function text.
resource 'Rtpl' (27125) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000";

resource 'DLOG' (27100, "Density calibration") {
    {0, 0, 480, 640}, movableDBoxProc, invisible, noGoAway, 0, 27100, "Density Calibration", alertPositionParentWindow
};

resource 'DITL' (27100) {
    {
        {446, 550, 466, 630}, button { enabled, "OK#100" }; // 1
        {446, 460, 466, 540}, button { enabled, "Cancel#101" }; // 2
        {20, 72, 220, 332}, staticText { enabled, "@$CCalibrationGraphPane$Rtpl$27103" }; // 3
        {0, 0, 0, 0}, staticText { disabled, "" }; // 4
        {66, 350, 196, 536}, staticText { enabled, "@$CBetterScrollPane$Rtpl$27105" }; // 5
        {67, 351, 195, 519}, staticText { enabled, "@$CDoublePointTable$Rtpl$27106" }; // 6
        {200, 350, 220, 430}, button { enabled, "Add#27100" }; // 7
        {200, 440, 220, 520}, button { enabled, "Remove#27101" }; // 8
        {226, 420, 246, 600}, staticText { enabled, "@$CBetterPopupPane$Rtpl$27109" }; // 9
        {254, 420, 270, 520}, editText { enabled, "@$CValidatedText$Rtpl$27110" }; // 10
        {296, 72, 316, 262}, staticText { enabled, "@$CBetterPopupPane$Rtpl$27111" }; // 11
        {272, 72, 290, 340}, staticText { disabled, "@$CFunctionTextPane$Rtpl$27125" }; // 12
        {222, 56, 250, 348}, staticText { disabled, "@$CGraphAxisPane$Rtpl$27113" }; // 13
        {254, 72, 264, 332}, staticText { disabled, "@$CColourScalePane$Rtpl$27114" }; // 14
        {350, 350, 366, 630}, radioButton { enabled, "Apply to the current layer//1*" }; // 15
        {370, 350, 386, 630}, radioButton { enabled, "Apply to the selected layers//1" }; // 16
        {296, 420, 336, 630}, editText { enabled, "" }; // 17
        {298, 350, 314, 415}, staticText { disabled, "Notes:" }; // 18
        {330, 10, 466, 330}, staticText { enabled, "@$CSettingSaverUI$Rtpl$27119" }; // 19
        {228, 350, 244, 415}, staticText { disabled, "Degree:" }; // 20
        {254, 350, 270, 415}, staticText { disabled, "Offset:" }; // 21
        {298, 20, 314, 70}, staticText { disabled, "View:" }; // 22
        {22, 350, 38, 415}, staticText { disabled, "Mode:" }; // 23
        {14, 26, 226, 70}, staticText { disabled, "@$CGraphAxisPane$Rtpl$27115" }; // 24
        {20, 4, 220, 24}, staticText { enabled, "@$CEditableVerticalTextPane$Rtpl$27125" }; // 25
        {20, 420, 40, 560}, staticText { enabled, "@$CBetterPopupPane$Rtpl$27126" }; // 26
        {48, 350, 64, 630}, editText { enabled, "@$CValidatedText$Rtpl$27127" }; // 27
        {70, 350, 270, 536}, staticText { enabled, "@$CBetterScrollPane$Rtpl$27105" }; // 28
        {71, 351, 269, 519}, staticText { enabled, "@$CStringListBox$Rtpl$27129" }; // 29
        {48, 350, 64, 432}, staticText { disabled, "Index" }; // 30
        {48, 436, 64, 520}, staticText { disabled, "Calibrated" }; // 31
        {400, 350, 420, 430}, button { enabled, "Clear#27102" }; // 32
        {254, 72, 268, 332}, staticText { disabled, "Second step: ratio to calibrated value" }; // 33
    }
};

// The set-up panel of the task of its own: the saved settings to apply.
resource 'MENU' (27151, "Saved settings") {
    27151, textMenuProc, allEnabled, enabled, "",
    {
    }
};
resource 'CNTL' (27151) { {0, 0, 20, 260}, 1, visible, 0, 27151, popupMenuProc, 0, "" };
resource 'DITL' (27151, "Apply a saved calibration") {
    {
        {30, 10, 50, 270}, control { enabled, 27151 }; // 1: the saved setting
        {10, 10, 26, 300}, staticText { disabled, "Calibrate with the saved setting:" }; // 2
    }
};
