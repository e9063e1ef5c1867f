// The Filters plug-in: its module descriptor, menu, texts and errors, the kernel and median dialogs with the
// templates of their items, the task declarations and the built-in kernels. The module's resources are numbered
// from its resource base, 17600.

resource 'MDIR' (17600) {
    ostype 'PLG+', ostype 'FILT', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17600, word 17600
};
resource 'STR ' (17600) { "Filters" };

// The submenu of the two filter commands.
resource 'MENU' (17601, "Filters") {
    17601, textMenuProc, allEnabled, enabled, "Filters",
    {
        "Kernel Filter…#17602", noIcon, noKey, noMark, plain;
        "Median Filter…#17603", noIcon, noKey, noMark, plain;
    }
};

resource 'STR#' (17600, "Progress", purgeable) {
    "Filtering"; // 1: the progress window's title
};
resource 'STR#' (17601, "Dialog texts", purgeable) {
    "Median Filter"; // 1: the median filter's undo name
    "Filtering “%1”…"; // 2
    "Cell: column %1, row %2"; // 3
    "Kernel Filter"; // 4: the kernel filter's undo name
};

resource 'Estr' (17600, purgeable) { pstring "The target image has no current layer." };
resource 'Estr' (17601, purgeable) {
    pstring "The task filters only inside the selection, but the current layer has no selection."
};
resource 'Estr' (17602, purgeable) { pstring "The task's kernel is not among the built-in or saved kernels." };
resource 'Estr' (17603, purgeable) {
    pstring "The median filter's width must be a whole number from 3 to 21."
};
resource 'Estr' (17604, purgeable) {
    pstring "The median filter's height must be a whole number from 3 to 21."
};
resource 'Estr' (17605, purgeable) {
    pstring "The stored kernel is damaged or not of odd sizes from 3 to 21: it was not loaded."
};

// Item templates: the pane's words (visible, active, wants clicks, then width, height and place, which the
// dialog fills in, sizing, refresh and clipping), then the class's own fields.
// A size field: one line of digits without decimals, no limits of its own.
resource 'Rtpl' (17640) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0001 0000"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
// The preview: no cursors of its own, fitted.
resource 'Rtpl' (17641) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0000";
// The preview's display modes.
resource 'Rtpl' (17642) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0000 0000 0000";
// The median preview's progress: the framework's patterns, out of 100.
resource 'Rtpl' (17643) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 7F00 7F01 7F02 0000 0064";
// The kernel grid's scroll pane: both scroll bars.
resource 'Rtpl' (17644) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0010 0012 0000 0000 0001 0001 0000";
// The kernel grid: 21 rows of 18 and 21 columns of 48 pixels, one cell at a time, one-pixel lines.
resource 'Rtpl' (17645) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000"
    $"0015 0012 0015 0030 0000 0001 0000 0000 0000 0001 0008 0000 0001 0008 0000";
// The kernels' settings pane, under the signature 'KRNL'.
resource 'Rtpl' (17646) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 4B52 4E4C 0000";
// A plain pane that encloses a size display.
resource 'Rtpl' (17647) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000";

resource 'DLOG' (17600, "Kernel filter") {
    {0, 0, 520, 760}, movableDBoxProc, invisible, noGoAway, 0, 17600, "Kernel Filter", alertPositionParentWindow
};

resource 'DITL' (17600) {
    {
        {485, 670, 505, 740}, button { enabled, "OK#100" }; // 1
        {485, 580, 505, 660}, button { enabled, "Cancel#101" }; // 2
        {12, 20, 28, 120}, staticText { disabled, "Kernel:" }; // 3
        {12, 130, 28, 420}, staticText { disabled, "" }; // 4: the current cell
        {300, 450, 318, 600}, checkBox { enabled, "Preview" }; // 5
        {325, 450, 343, 740}, checkBox { enabled, "Only within the selection" }; // 6
        {355, 450, 373, 740}, radioButton { enabled, "Current layer only//1" }; // 7
        {375, 450, 393, 740}, radioButton { enabled, "All selected layers//1" }; // 8
        {34, 20, 334, 420}, staticText { enabled, "@$CBetterScrollPane$Rtpl$17644" }; // 9
        {34, 20, 334, 420}, staticText { enabled, "@$CKernelFilterTable$Rtpl$17645" }; // 10
        {384, 20, 400, 200}, staticText { disabled, "Kernels:" }; // 11
        {402, 20, 505, 420}, staticText { enabled, "@$CBetterSettingSaverUI$Rtpl$17646" }; // 12
        {12, 450, 28, 600}, staticText { disabled, "Preview:" }; // 13
        {34, 450, 264, 740}, staticText { enabled, "@$CROIPreviewPane$Rtpl$17641" }; // 14
        {270, 450, 290, 600}, staticText { enabled, "@$CGWorldPreviewViewSwitcher$Rtpl$17642" }; // 15
        {342, 20, 358, 80}, staticText { disabled, "Columns:" }; // 16
        {364, 20, 380, 80}, staticText { disabled, "Rows:" }; // 17
        {341, 85, 359, 125}, staticText { enabled, "@$CPane$Rtpl$17647" }; // 18: the columns shown
        {363, 85, 381, 125}, staticText { enabled, "@$CPane$Rtpl$17647" }; // 19: the rows shown
        {340, 135, 360, 175}, button { enabled, "+#17620" }; // 20
        {340, 180, 360, 220}, button { enabled, "-#17621" }; // 21
        {362, 135, 382, 175}, button { enabled, "+#17610" }; // 22
        {362, 180, 382, 220}, button { enabled, "-#17611" }; // 23
        {350, 300, 370, 420}, button { enabled, "Normalise#17630" }; // 24
    }
};

resource 'DLOG' (17601, "Median filter") {
    {0, 0, 380, 560}, movableDBoxProc, invisible, noGoAway, 0, 17601, "Median Filter", alertPositionParentWindow
};

resource 'DITL' (17601) {
    {
        {345, 470, 365, 540}, button { enabled, "OK#100" }; // 1
        {345, 380, 365, 460}, button { enabled, "Cancel#101" }; // 2
        {40, 90, 56, 140}, editText { enabled, "@$CValidatedText$Rtpl$17640" }; // 3: width
        {70, 90, 86, 140}, editText { enabled, "@$CValidatedText$Rtpl$17640" }; // 4: height
        {110, 20, 128, 240}, checkBox { enabled, "Preview" }; // 5
        {135, 20, 153, 240}, checkBox { enabled, "Only within the selection" }; // 6
        {170, 20, 188, 240}, radioButton { enabled, "Current layer only//1" }; // 7
        {190, 20, 208, 240}, radioButton { enabled, "All selected layers//1" }; // 8
        {12, 20, 28, 240}, staticText { disabled, "Window (3 to 21 pixels):" }; // 9
        {34, 260, 304, 540}, staticText { enabled, "@$CROIPreviewPane$Rtpl$17641" }; // 10
        {310, 260, 330, 410}, staticText { enabled, "@$CGWorldPreviewViewSwitcher$Rtpl$17642" }; // 11
        {312, 420, 326, 540}, staticText { enabled, "@$CProgressBarPane$Rtpl$17643" }; // 12
        {40, 20, 56, 85}, staticText { disabled, "Width:" }; // 13
        {70, 20, 86, 85}, staticText { disabled, "Height:" }; // 14
    }
};

// Filtering the selected layers asks first through the framework's alert 1001.

// The built-in kernels, in the order the kernel lists show them.
resource 'DFLT' (17600, "Smooth 3 x 3") $"0C53 6D6F 6F74 6820 3320 7820 3300 0000 0000 0000 0000 0000 0000 0000 0000 0000"
    $"0000 0003 0000 0003 0100 0009 3FF0 0000 0000 0000 3FF0 0000 0000 0000 3FF0 0000"
    $"0000 0000 3FF0 0000 0000 0000 3FF0 0000 0000 0000 3FF0 0000 0000 0000 3FF0 0000"
    $"0000 0000 3FF0 0000 0000 0000 3FF0 0000 0000 0000";
resource 'DFLT' (17601, "Sharpen") $"0753 6861 7270 656E 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
    $"0000 0003 0000 0003 0100 0009 0000 0000 0000 0000 BFF0 0000 0000 0000 0000 0000"
    $"0000 0000 BFF0 0000 0000 0000 4014 0000 0000 0000 BFF0 0000 0000 0000 0000 0000"
    $"0000 0000 BFF0 0000 0000 0000 0000 0000 0000 0000";
resource 'DFLT' (17602, "Edges (Laplacian)") $"1145 6467 6573 2028 4C61 706C 6163 6961 6E29 0000 0000 0000 0000 0000 0000 0000"
    $"0000 0003 0000 0003 0100 0009 0000 0000 0000 0000 3FF0 0000 0000 0000 0000 0000"
    $"0000 0000 3FF0 0000 0000 0000 C010 0000 0000 0000 3FF0 0000 0000 0000 0000 0000"
    $"0000 0000 3FF0 0000 0000 0000 0000 0000 0000 0000";
resource 'DFLT' (17603, "Gaussian 5 x 5") $"0E47 6175 7373 6961 6E20 3520 7820 3500 0000 0000 0000 0000 0000 0000 0000 0000"
    $"0000 0005 0000 0005 0100 0019 3FF0 0000 0000 0000 4010 0000 0000 0000 4018 0000"
    $"0000 0000 4010 0000 0000 0000 3FF0 0000 0000 0000 4010 0000 0000 0000 4030 0000"
    $"0000 0000 4038 0000 0000 0000 4030 0000 0000 0000 4010 0000 0000 0000 4018 0000"
    $"0000 0000 4038 0000 0000 0000 4042 0000 0000 0000 4038 0000 0000 0000 4018 0000"
    $"0000 0000 4010 0000 0000 0000 4030 0000 0000 0000 4038 0000 0000 0000 4030 0000"
    $"0000 0000 4010 0000 0000 0000 3FF0 0000 0000 0000 4010 0000 0000 0000 4018 0000"
    $"0000 0000 4010 0000 0000 0000 3FF0 0000 0000 0000";

// The set-up panels of the filter tasks in the task runner (items from the panel's first: 1 the whole image, 2 only
// within the selection, 3 the kernel). The median's window comes from parameters 1 and 2.
resource 'DITL' (17610, "Median task") {
    {
        {0, 0, 0, 0}, staticText { disabled, "" }; // 1
        {10, 10, 26, 250}, checkBox { enabled, "Only within the selection" }; // 2
        {36, 10, 52, 200}, staticText { disabled, "Window (3 to 21 pixels):" }; // 3
        {60, 70, 76, 130}, editText { enabled, "$Auto/I/1/number/3" }; // 4: width
        {86, 70, 102, 130}, editText { enabled, "$Auto/I/2/number/3" }; // 5: height
        {60, 10, 76, 65}, staticText { disabled, "Width:" }; // 6
        {86, 10, 102, 65}, staticText { disabled, "Height:" }; // 7
    }
};
resource 'MENU' (17611, "Task kernels") { 17611, textMenuProc, allEnabled, enabled, "", {} };
resource 'CNTL' (17611, "Task kernel") { {0, 0, 20, 240}, 1, visible, 0, 17611, popupMenuProc, 0, "" };
resource 'DITL' (17611, "Kernel task") {
    {
        {0, 0, 0, 0}, staticText { disabled, "" }; // 1
        {10, 10, 26, 250}, checkBox { enabled, "Only within the selection" }; // 2
        {36, 10, 56, 250}, control { enabled, 17611 }; // 3: kernel
    }
};
