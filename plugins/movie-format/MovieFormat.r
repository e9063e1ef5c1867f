// The movie-format plug-in: its module descriptor (signature 'MooV'; the files flag lets the application-starting
// message through, on which it registers its file filter), the filter's name, the frames' names and the texts of
// its errors. The module's resources are numbered from its resource base, 23600.

resource 'MDIR' (23600) {
    ostype 'PLG+', ostype 'MooV', word 0, word 0,
    byte 0, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 23600, word 23600
};
resource 'STR ' (23600) { "QuickTime Movie Format" };

resource 'STR#' (23600, "Names", purgeable) {
    "QuickTime Movie"; // 1: the filter and its file type
    "Frame "; // 2: the frames' layers, followed by their numbers
};

resource 'STR#' (23601, "Error texts", purgeable) {
    "The movie has no video track."; // 1: 23600
    "The movie's frame size or time scale cannot be used."; // 2: 23601
};

// The options dialog: the compressor (filled from the compressor list), the depth and the quality of the frames,
// durations from the time stamps with a speed factor or a fixed duration, and the text track.
resource 'DLOG' (23600, "Movie options") {
    {0, 0, 250, 380}, movableDBoxProc, invisible, noGoAway, 0, 23600, "Movie Options", alertPositionParentWindow
};

resource 'DITL' (23600) {
    {
        {215, 290, 235, 365}, button { enabled, "OK#100" }; // 1
        {215, 200, 235, 275}, button { enabled, "Cancel#101" }; // 2
        {15, 110, 35, 365}, staticText { enabled, "@$CFixedWidthPopupPane$Rtpl$23610" }; // 3: compressor
        {45, 110, 65, 365}, staticText { enabled, "@$CFixedWidthPopupPane$Rtpl$23611" }; // 4: depth
        {75, 110, 95, 365}, staticText { enabled, "@$CFixedWidthPopupPane$Rtpl$23612" }; // 5: quality
        {110, 15, 126, 215}, radioButton { enabled, "Durations from time stamps//1" }; // 6
        {110, 290, 126, 365}, editText { enabled, "@$CValidatedText$Rtpl$23613" }; // 7: speed factor
        {140, 15, 156, 215}, radioButton { enabled, "Fixed frame duration (s)//1" }; // 8
        {140, 290, 156, 365}, editText { enabled, "@$CValidatedText$Rtpl$23613" }; // 9: duration
        {17, 15, 33, 105}, staticText { disabled, "Compressor:" }; // 10
        {47, 15, 63, 105}, staticText { disabled, "Depth:" }; // 11
        {77, 15, 93, 105}, staticText { disabled, "Quality:" }; // 12
        {110, 220, 126, 285}, staticText { disabled, "Factor:" }; // 13
        {140, 220, 156, 285}, staticText { disabled, "Seconds:" }; // 14
        {175, 15, 191, 365}, checkBox { enabled, "Text track with each frame's time" }; // 15
    }
};

resource 'MENU' (23610, "Compressors") {
    23610, textMenuProc, allEnabled, enabled, "",
    {
    }
};
resource 'MENU' (23611, "Depths") {
    23611, textMenuProc, allEnabled, enabled, "",
    {
        "Black and white", noIcon, noKey, noMark, plain;
        "4 greys", noIcon, noKey, noMark, plain;
        "4 colours", noIcon, noKey, noMark, plain;
        "16 greys", noIcon, noKey, noMark, plain;
        "16 colours", noIcon, noKey, noMark, plain;
        "256 greys", noIcon, noKey, noMark, plain;
        "256 colours", noIcon, noKey, noMark, plain;
        "Thousands of colours", noIcon, noKey, noMark, plain;
        "Millions of colours", noIcon, noKey, noMark, plain;
        "Millions of colours+", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (23612, "Qualities") {
    23612, textMenuProc, allEnabled, enabled, "",
    {
        "Least", noIcon, noKey, noMark, plain;
        "Low", noIcon, noKey, noMark, plain;
        "Normal", noIcon, noKey, noMark, plain;
        "High", noIcon, noKey, noMark, plain;
        "Best", noIcon, noKey, noMark, plain;
        "Lossless", noIcon, noKey, noMark, plain;
    }
};

// Pop-ups: the pane's words (visible, active, wants clicks, then width, height and place, which the dialog fills
// in, sizing, refresh and clipping), the menu, then no title width and left alignment.
resource 'Rtpl' (23610) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 5C3A 0000 0000 0000 0000 0000";
resource 'Rtpl' (23611) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 5C3B 0000 0000 0000 0000 0000";
resource 'Rtpl' (23612) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 5C3C 0000 0000 0000 0000 0000";
// A number field: one line, editable, a decimal number in the general form, no limits, value 0.
resource 'Rtpl' (23613) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
