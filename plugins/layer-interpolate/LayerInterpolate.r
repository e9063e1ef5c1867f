// The layer-interpolation plug-in: its module descriptor, its menu item, the dialog that asks for the number of
// layers, the texts of the new layers' names, the progress and the messages, and its tasks' texts. The module's
// resources are numbered from its resource base, 21400.

resource 'MDIR' (21400) {
    ostype 'PLG+', ostype 'INTR', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 21400, word 21400
};
resource 'STR ' (21400) { "Layer Interpolation" };

resource 'STR#' (21400, "Menu item", purgeable) {
    "Interpolate Layers…";
};

resource 'STR#' (21401, "Texts", purgeable) {
    "Interpolated ("; // 1: the new layers' names go on with the series, ") (" and their number
    "Interpolating layers…"; // 2
    "Interpolation"; // 3
    "The layers \"%1\" and \"%2\" are of different image types: no layers were made between them."; // 4
    "Layers like \"%1\" cannot be interpolated: only 8-bit grey, deep grey and colour layers can."; // 5
};

resource 'STR#' (21450, "Task names", purgeable) {
    "Interpolate Two Named Layers";
    "Interpolate Layers Dialog";
    "Interpolate the Selected Layers";
};

resource 'STR#' (21451, "Task messages", purgeable) {
    ""; // 1
    "One of the two named layers was not found: nothing was made."; // 2
    "The number of new layers must lie between 1 and 1000: nothing was made."; // 3
    "1-bit and video layers cannot be interpolated: nothing was made."; // 4
    "The two named layers are of different image types: nothing was made."; // 5
};

resource 'STR#' (21452, "Set-up labels", purgeable) {
    "Number of new layers:";
    "The layers are made between every two consecutive selected layers.";
};

resource 'STR#' (21453, "Descriptions", purgeable) {
    "Insert %1 images between each pair of consecutive selected layers";
};

resource 'ALRT' (21401, "Pairs skipped", purgeable) {
    {0, 0, 120, 380}, 21401, { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionParentWindow
};
resource 'DITL' (21401, purgeable) {
    {
        {85, 290, 105, 360}, button { enabled, "OK" };
        {15, 70, 75, 360}, staticText { disabled, "Some pairs of layers could not be interpolated: the session log says which and why." };
    }
};

// The number field: a whole number from 1 to 1000.
resource 'Rtpl' (21402) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0001 0000 03E8 0000 0001 0001 0001 0000"
    $"3FF0 0000 0000 0000 408F 4000 0000 0000 3FF0 0000 0000 0000";

resource 'DLOG' (21400, "Interpolate") {
    {0, 0, 136, 340}, movableDBoxProc, invisible, noGoAway, 0, 21400, "Interpolate Layers", alertPositionParentWindow
};

resource 'DITL' (21400) {
    {
        {101, 250, 121, 320}, button { enabled, "OK#100" }; // 1
        {101, 160, 121, 240}, button { enabled, "Cancel#101" }; // 2
        {20, 230, 36, 300}, editText { enabled, "@$CValidatedText$Rtpl$21402" }; // 3: the number of layers
        {20, 20, 36, 220}, staticText { disabled, "New layers between each pair:" }; // 4
        {48, 20, 86, 320}, staticText { disabled, "Layers are made between every two consecutive selected layers." }; // 5
    }
};
