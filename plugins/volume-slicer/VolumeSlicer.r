// The volume-slicer plug-in: its module descriptor, its menu item, the volume slicer dialog with the templates of
// its items, the blank colours, the line pane's handles and cursor, the texts of its progress, layers and undo,
// and its tasks' names and messages. The module's resources are numbered from its resource base, 22000.

resource 'MDIR' (22000) {
    ostype 'PLG+', ostype 'RCUT', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 22000, word 22000
};
resource 'STR ' (22000) { "Volume Slicer" };

resource 'STR#' (22000, "Menu item", purgeable) {
    "Volume Slicer…";
};

resource 'STR#' (22001, "Texts", purgeable) {
    "Making the preview copies…"; // 1
    ""; // 2
    "Cutting the slices…"; // 3
    "Volume Slicer"; // 4: the progress window's title
    "The volume slicer found no selected layer to slice: no slices were made."; // 5: the session log
    ""; // 6
    "Slice "; // 7: the new layers' names go on with their number
    "Volume Slicing"; // 8: the undo text
};

resource 'STR#' (22050, "Task names", purgeable) {
    "Slice the Selected Layers with a Saved Setting";
    "Volume Slicer Dialog";
};

resource 'STR#' (22051, "Task messages", purgeable) {
    "No layers are selected in the target document: no slices were made."; // 1
    "None of the selected layers can be sliced: no slices were made."; // 2
    "The saved setting chosen for the task does not exist: no slices were made."; // 3
};

// The line pane's handles: a filled square on the line's ends and middle, a ring on the second line's middle.
resource 'SICN' (22000, "Handles", purgeable) {
    hex $"F800 F800 F800 F800 F800 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000",
    hex $"FF80 8080 8080 8080 8080 8080 8080 8080 FF80 0000 0000 0000 0000 0000 0000 0000"
};

// Over a handle: the four-way move cursor.
resource 'CURS' (139) {
    $"0100 0380 07C0 0100 1110 3118 7FFC 3118 1110 0100 07C0 0380 0100 0000 0000 0000",
    $"0380 07C0 0FE0 17D0 3BB8 7FFC FFFE 7FFC 3BB8 17D0 0FE0 07C0 0380 0100 0000 0000",
    {6, 7}
};

// The blank colours: greys for deep grey stacks, colours for the others (numbered from the base, so that they
// never stand in for the framework's tables of the same use).
resource 'clut' (22031, "Blank greys", purgeable) {
    {
        0xFFFF, 0xFFFF, 0xFFFF;
        0xC000, 0xC000, 0xC000;
        0x8000, 0x8000, 0x8000;
        0x4000, 0x4000, 0x4000;
        0x0000, 0x0000, 0x0000;
    }
};
resource 'clut' (22032, "Blank colours", purgeable) {
    {
        0xFFFF, 0xFFFF, 0xFFFF;
        0x8000, 0x8000, 0x8000;
        0x0000, 0x0000, 0x0000;
        0xFFFF, 0x0000, 0x0000;
        0x0000, 0xFFFF, 0x0000;
        0x0000, 0x0000, 0xFFFF;
        0xFFFF, 0xFFFF, 0x0000;
        0x0000, 0xFFFF, 0xFFFF;
        0xFFFF, 0x0000, 0xFFFF;
    }
};

// The slicing task's set-up panel: the saved settings set it slices with.
resource 'MENU' (22051, "Settings sets") {
    22051, textMenuProc, allEnabled, enabled, "",
    {
    }
};
resource 'CNTL' (22101) { {0, 0, 20, 220}, 1, visible, 0, 22051, popupMenuProc, 0, "" };
resource 'DITL' (22101, "Slice with a saved setting") {
    {
        {30, 10, 50, 230}, control { enabled, 22101 }; // 1: the settings set
        {10, 10, 26, 300}, staticText { disabled, "Slice with the saved setting:" }; // 2
    }
};

resource 'MENU' (22021, "Layers") {
    22021, textMenuProc, allEnabled, enabled, "",
    {
    }
};

// Item templates: the pane's words (visible, active, wants clicks, then width, height and place, which the
// dialog fills in, sizing, refresh and clipping), then the class's own fields.
// The slice preview: no cursors of its own, fitted.
resource 'Rtpl' (22010) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0000";
// A number field: one line, a decimal number in the general form, no limits of its own.
resource 'Rtpl' (22011) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
// A whole-number field: digits without decimals.
resource 'Rtpl' (22012) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
// The line pane: the pane alone.
resource 'Rtpl' (22020) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000";
// The layer pop-up with its menu.
resource 'Rtpl' (22021) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 5605";
// The blank colour: the colours, white chosen.
resource 'Rtpl' (22023) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 5610 0001";
// The settings sets, kept under the module's signature.
resource 'Rtpl' (22024) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 5243 5554 0000";
// The arrows of the slice count, the slice position and the spacing ratio: up, then down.
resource 'Rtpl' (22026) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 5600 0000 5601 0100";
resource 'Rtpl' (22027) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 55FE 0000 55FF 0100";
resource 'Rtpl' (22028) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 55FC 0000 55FD 0100";

resource 'DLOG' (22000, "Volume slicer") {
    {0, 0, 496, 690}, movableDBoxProc, invisible, noGoAway, 0, 22000, "Volume Slicer", alertPositionParentWindow
};

resource 'DITL' (22000) {
    {
        {464, 600, 484, 670}, button { enabled, "OK#100" }; // 1
        {464, 510, 484, 590}, button { enabled, "Cancel#101" }; // 2
        {306, 12, 322, 100}, staticText { disabled, "Layer shown:" }; // 3
        {156, 350, 172, 470}, staticText { disabled, "Slice shown:" }; // 4
        {12, 350, 140, 478}, staticText { disabled, "@$CGWorldPreviewPane$Rtpl$22010" }; // 5: the slice preview
        {236, 350, 252, 470}, staticText { disabled, "Z / xy spacing:" }; // 6
        {156, 480, 172, 540}, editText { enabled, "@$CValidatedText$Rtpl$22012" }; // 7: the slice shown
        {152, 546, 176, 562}, staticText { enabled, "@$CNeoArrowButton$Rtpl$22027" }; // 8
        {184, 350, 200, 680}, radioButton { enabled, "One slice per pixel between the lines#22001//1*" }; // 9
        {208, 350, 224, 470}, radioButton { enabled, "This many slices:#22002//1" }; // 10
        {208, 480, 224, 540}, editText { enabled, "@$CValidatedText$Rtpl$22012" }; // 11: the slice count
        {266, 350, 282, 470}, staticText { disabled, "Blank colour:" }; // 12
        {232, 546, 256, 562}, staticText { enabled, "@$CNeoArrowButton$Rtpl$22028" }; // 13
        {236, 480, 252, 540}, editText { enabled, "@$CValidatedText$Rtpl$22011" }; // 14: the spacing ratio
        {12, 490, 140, 680}, staticText { disabled,
            "Drag the red line's ends or its middle, and the green line's middle to set how far the slices reach." }; // 15
        {336, 12, 352, 330}, staticText { disabled, "Settings sets:" }; // 16
        {0, 0, 0, 0}, staticText { disabled, "" }; // 17
        {296, 350, 312, 680}, radioButton { enabled, "Add the slices to this document//2" }; // 18
        {318, 350, 334, 680}, radioButton { enabled, "Put the slices in a new document//2*" }; // 19
        {12, 12, 296, 332}, staticText { disabled, "@$CVolumeSlicerControlPane$Rtpl$22020" }; // 20: the line pane
        {304, 104, 324, 332}, staticText { enabled, "@$CBetterPopupPane$Rtpl$22021" }; // 21: the layer shown
        {0, 0, 0, 0}, staticText { disabled, "" }; // 22
        {262, 480, 286, 520}, staticText { enabled, "@$CColourPickerPane$Rtpl$22023" }; // 23: the blank colour
        {356, 12, 484, 332}, staticText { enabled, "@$CSettingSaverUI$Rtpl$22024" }; // 24: the settings sets
        {0, 0, 0, 0}, staticText { disabled, "" }; // 25
        {204, 546, 228, 562}, staticText { enabled, "@$CNeoArrowButton$Rtpl$22026" }; // 26: the count's arrows
    }
};
