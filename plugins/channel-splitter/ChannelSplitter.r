// The channel-splitter plug-in: its module descriptor, its menu item and texts, the set-up dialog with its item
// templates and the menu of its colour-table pop-ups. The module's resources are numbered from its resource base,
// 21300.

resource 'MDIR' (21300) {
    ostype 'PLG+', ostype 'ISPL', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 21300, word 21300
};
resource 'STR ' (21300) { "Channel Splitter" };

resource 'STR#' (21300, "Texts", purgeable) {
    "Split Channels…"; // 1: the menu item
    "left"; // 2: the left suffix by default
    "right"; // 3: the right suffix by default
    "Splitting Channels"; // 4: the progress title
    "Splitting"; // 5: the progress message, before the layer's name
    "Channel Splitter"; // 6: the title of the layer list's progress
    "Listing the layers…"; // 7
};

resource 'STR#' (21301, "Task names", purgeable) {
    "Split Channels";
    "Split Channels Dialog";
};

resource 'STR#' (21302, "Task messages", purgeable) {
    "The %1 colour table was not found: that side keeps its own colours."; // 1
    ""; // 2
    "The current layer cannot be split (it is locked or a video layer)."; // 3
    "There are no selected layers that can be split."; // 4
};

resource 'Estr' (21300, purgeable) { pstring "There is no layer that can be split: each one is locked or a video layer." };
resource 'Estr' (21301, purgeable) { pstring "A layer narrower than 2 pixels cannot be split into two halves." };

// The colour tables: six fixed items, then the palette files.
resource 'MENU' (21303, "Colour tables") {
    21303, textMenuProc, allEnabled, enabled, "",
    {
        "Layer's own", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Grey", noIcon, noKey, noMark, plain;
        "System colours", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Custom", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (21304, "Layers") {
    21304, textMenuProc, allEnabled, enabled, "",
    {
    }
};

// Item templates: the pane's words, then the class's own fields. Previews: no cursors, fitted.
resource 'Rtpl' (21310) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0000";
// Pop-ups with their menus: the layers and the colour tables.
resource 'Rtpl' (21311) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 5338";
resource 'Rtpl' (21312) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 5337";
// The arrows that step through the layers: the layer palette's icons, then the previous and next commands
// (21310, 21311), upright.
resource 'Rtpl' (21313) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0160 0161 0162"
    $"0000 533E 0000 533F 0100";

resource 'DLOG' (21300, "Split channels") {
    {0, 0, 400, 620}, movableDBoxProc, invisible, noGoAway, 0, 21300, "Split Channels", alertPositionParentWindow
};

resource 'DITL' (21300) {
    {
        {20, 20, 200, 300}, staticText { disabled, "@$CGWorldPreviewPane$Rtpl$21310" }; // 1: the whole layer
        {210, 20, 230, 260}, staticText { enabled, "@$CBetterPopupPane$Rtpl$21311" }; // 2: the layer
        {210, 266, 240, 282}, staticText { enabled, "@$CNeoArrowButton$Rtpl$21313" }; // 3
        {20, 320, 130, 460}, staticText { disabled, "@$CGWorldPreviewPane$Rtpl$21310" }; // 4: the left half
        {140, 320, 160, 460}, staticText { enabled, "@$CBetterPopupPane$Rtpl$21312" }; // 5
        {190, 320, 206, 460}, editText { enabled, "" }; // 6: the left suffix
        {20, 470, 130, 610}, staticText { disabled, "@$CGWorldPreviewPane$Rtpl$21310" }; // 7: the right half
        {140, 470, 160, 610}, staticText { enabled, "@$CBetterPopupPane$Rtpl$21312" }; // 8
        {190, 470, 206, 610}, editText { enabled, "" }; // 9: the right suffix
        {170, 320, 186, 460}, staticText { disabled, "Left suffix:" }; // 10
        {170, 470, 186, 610}, staticText { disabled, "Right suffix:" }; // 11
        {260, 20, 276, 300}, radioButton { enabled, "Split the previewed layer only//1*" }; // 12
        {282, 20, 298, 300}, radioButton { enabled, "Split the selected layers//1" }; // 13
        {360, 530, 380, 600}, button { enabled, "OK#100" }; // 14
        {360, 440, 380, 520}, button { enabled, "Cancel#101" }; // 15
    }
};
