// The measurement plug-in: its module descriptor (menus, windows, preferences, LIFF blocks), the base variables
// and built-in columns of its three tables (lines, areas, points) and its texts. The module's resources are
// numbered from its resource base, 9800.

resource 'MDIR' (9800) {
    ostype 'PLG+', ostype 'aMSR', word 0x0001, word 0,
    byte 1, byte 1, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 9800, word 9800
};
resource 'STR ' (9800) { "Measurements" };

// Base variables: a count, then per variable its type (0 number, 1 text) and its name. Each table fills them
// by position.
resource 'mVar' (9800) {
    word 8,
    word 0, pstring "number", word 1, pstring "name", word 0, pstring "length", word 1, pstring "units",
    word 1, pstring "layer", word 1, pstring "layerTime", word 0, pstring "angle", word 0, pstring "seconds"
};
resource 'mVar' (9801) {
    word 28,
    word 0, pstring "number", word 1, pstring "name", word 0, pstring "area", word 0, pstring "perimeter",
    word 0, pstring "width", word 0, pstring "height",
    word 0, pstring "rawMax", word 0, pstring "rawMin", word 0, pstring "rawMean", word 0, pstring "rawMode",
    word 0, pstring "calMax", word 0, pstring "calMin", word 0, pstring "calMean", word 0, pstring "calMode",
    word 1, pstring "units", word 1, pstring "layer", word 1, pstring "layerTime", word 0, pstring "created",
    word 0, pstring "cogX", word 0, pstring "cogY", word 0, pstring "depth",
    word 0, pstring "max", word 0, pstring "min", word 0, pstring "mean", word 0, pstring "mode",
    word 0, pstring "maxValue", word 0, pstring "seconds", word 0, pstring "sd"
};
resource 'mVar' (9802) {
    word 11,
    word 0, pstring "number", word 1, pstring "name", word 0, pstring "track", word 0, pstring "x",
    word 0, pstring "y", word 1, pstring "units", word 1, pstring "layer", word 1, pstring "layerTime",
    word 0, pstring "speed", word 0, pstring "direction", word 0, pstring "seconds"
};

// Built-in columns: a count, then per column its name, expression, variable name, type, width, title help,
// content help and flags (1 colour swatch, 2 whole numbers, 4 hidden). The unit follows the length, the area or the
// position, so that the window, as wide as its resource makes it, shows it beside them. The mean and the deviation
// are as wide as the widest a deep layer gives ("65535.000", "32767.500"), the area as a whole camera frame's
// ("1447680.000").
resource 'mCol' (9800) {
    word 7,
    pstring "#", pstring "number", pstring "", byte 0, byte 32, word 66, word 67, word 2,
    pstring "Name", pstring "name", pstring "", byte 1, byte 90, word 66, word 67, word 0,
    pstring "Length", pstring "length", pstring "", byte 0, byte 60, word 66, word 67, word 0,
    pstring "Units", pstring "units", pstring "", byte 1, byte 50, word 66, word 67, word 0,
    pstring "Angle", pstring "angle", pstring "", byte 0, byte 50, word 66, word 67, word 0,
    pstring "Layer", pstring "layer", pstring "", byte 1, byte 80, word 66, word 67, word 0,
    pstring "Time", pstring "layerTime", pstring "", byte 1, byte 70, word 66, word 67, word 0
};
resource 'mCol' (9801) {
    word 16,
    pstring "#", pstring "number", pstring "", byte 0, byte 32, word 66, word 67, word 2,
    pstring "Name", pstring "name", pstring "", byte 1, byte 90, word 66, word 67, word 0,
    pstring "Area", pstring "area", pstring "", byte 0, byte 75, word 66, word 67, word 0,
    pstring "Units", pstring "units", pstring "", byte 1, byte 50, word 66, word 67, word 0,
    pstring "Perimeter", pstring "perimeter", pstring "", byte 0, byte 60, word 66, word 67, word 0,
    pstring "Width", pstring "width", pstring "", byte 0, byte 50, word 66, word 67, word 4,
    pstring "Height", pstring "height", pstring "", byte 0, byte 50, word 66, word 67, word 4,
    pstring "Mean", pstring "mean", pstring "", byte 0, byte 60, word 66, word 67, word 0,
    pstring "SD", pstring "sd", pstring "", byte 0, byte 60, word 66, word 67, word 0,
    pstring "Min", pstring "min", pstring "", byte 0, byte 45, word 66, word 67, word 2,
    pstring "Max", pstring "max", pstring "", byte 0, byte 45, word 66, word 67, word 2,
    pstring "Mode", pstring "rawMode", pstring "", byte 0, byte 50, word 66, word 67, word 3,
    pstring "Cal. Mean", pstring "calMean", pstring "", byte 0, byte 60, word 66, word 67, word 0,
    pstring "Roundness", pstring "4 * pi * area / (perimeter * perimeter)", pstring "", byte 0, byte 60,
    word 66, word 67, word 0,
    pstring "Layer", pstring "layer", pstring "", byte 1, byte 80, word 66, word 67, word 0,
    pstring "Time", pstring "layerTime", pstring "", byte 1, byte 70, word 66, word 67, word 0
};
resource 'mCol' (9802) {
    word 10,
    pstring "#", pstring "number", pstring "", byte 0, byte 32, word 66, word 67, word 2,
    pstring "Name", pstring "name", pstring "", byte 1, byte 90, word 66, word 67, word 0,
    pstring "X", pstring "x", pstring "", byte 0, byte 50, word 66, word 67, word 0,
    pstring "Y", pstring "y", pstring "", byte 0, byte 50, word 66, word 67, word 0,
    pstring "Units", pstring "units", pstring "", byte 1, byte 50, word 66, word 67, word 0,
    pstring "Track", pstring "track", pstring "", byte 0, byte 40, word 66, word 67, word 2,
    pstring "Speed", pstring "speed", pstring "", byte 0, byte 55, word 66, word 67, word 0,
    pstring "Direction", pstring "direction", pstring "", byte 0, byte 55, word 66, word 67, word 0,
    pstring "Layer", pstring "layer", pstring "", byte 1, byte 80, word 66, word 67, word 0,
    pstring "Time", pstring "layerTime", pstring "", byte 1, byte 70, word 66, word 67, word 0
};

resource 'STR#' (9800, "Measurement texts", purgeable) {
    "Lines";
    "Save Measurements As:";
    "Areas";
    "Sorting measurements…";
    "Measure Annotations";
    "Points";
    "Selection ";
    "The tag shows the number the measure was made with.";
    "The tag shows the measure's row number in the table.";
    "Measurement Columns";
};
resource 'STR#' (9804, "Undo names", purgeable) {
    "Delete Measurements";
};
resource 'STR#' (9805, "Menu items", purgeable) {
    "Show Measurements";
    "Hide Measurements";
    "Start Recording";
    "Stop Recording";
    "Selection to 1-bit Layer";
    "Hide Overlays";
    "Show Overlays";
    "Hide Lines";
    "Show Lines";
    "Hide Areas";
    "Show Areas";
    "Hide Points";
    "Show Points";
};

resource 'Estr' (9800, purgeable) { pstring "The measurement table has no column of that name." };
resource 'Estr' (9801, purgeable) { pstring "There is no measurement in that row." };
resource 'Estr' (9802, purgeable) { pstring "There is no such measurement table." };
resource 'Estr' (9803, purgeable) { pstring "The measurement table is full: it holds 32000 measures." };
resource 'Estr' (9810, purgeable) { pstring "The stored measurements are damaged: those before the damage were read. Saving the document stores only the measurements in its tables." };

// The measurement window: tables of lines, areas and points side by side under a tool bar.
resource 'WIND' (9800, purgeable) { {80, 60, 400, 1020}, documentProc, invisible, goAway, 0, "Measurements", noAutoCenter };
resource 'cicn' (9801) png "pictures/record-off.png";
resource 'cicn' (9802) png "pictures/record-off-pressed.png";
resource 'cicn' (9803) png "pictures/record-on.png";
resource 'cicn' (9804) png "pictures/record-on-pressed.png";
resource 'cicn' (9807) png "pictures/stop-off.png";
resource 'cicn' (9808) png "pictures/stop-off-pressed.png";
resource 'cicn' (9809) png "pictures/stop-on.png";
resource 'cicn' (9810) png "pictures/stop-on-pressed.png";
resource 'cicn' (9814) png "pictures/capture-off.png";
resource 'cicn' (9815) png "pictures/capture-off-pressed.png";
resource 'cicn' (9816) png "pictures/capture-on.png";
resource 'cicn' (9817) png "pictures/capture-on-pressed.png";
// The recording indicator's two frames and the icons of the view checks (lines, areas, points).
resource 'cicn' (9805) png "pictures/recording-1.png";
resource 'cicn' (9806) png "pictures/recording-2.png";
resource 'cicn' (9811) png "pictures/lines.png";
resource 'cicn' (9812) png "pictures/areas.png";
resource 'cicn' (9813) png "pictures/points.png";

// The preference panel: its descriptor (icon 9801, record 'aMSP' 9800, items 9800) and items, numbered from the
// panel's base item: the number format (1 to 3), the export (4 to 7, 14), perimeters (12); 10 and 13 are frames.
resource 'pDSC' (9800, "Measurements") $"2649 2648 2648 0000 0000 614D 5350 0000 0000 0C4D 6561 7375 7265 6D65 6E74 7300 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'DITL' (9800, purgeable) {
    {
        {30, 24, 46, 200}, radioButton { enabled, "Fixed decimal places" };                 // 1
        {50, 24, 66, 200}, radioButton { enabled, "Significant digits" };                   // 2
        {39, 210, 55, 250}, editText { enabled, "3" };                                      // 3
        {118, 24, 134, 150}, radioButton { enabled, "Tab" };                                // 4
        {138, 24, 154, 150}, radioButton { enabled, "Other:" };                             // 5
        {137, 156, 153, 196}, editText { enabled, "," };                                    // 6
        {162, 24, 178, 330}, checkBox { enabled, "Begin with the column headings" };        // 7
        {8, 14, 24, 200}, staticText { disabled, "Numbers" };                               // 8
        {96, 14, 112, 200}, staticText { disabled, "Text export delimiter" };               // 9
        {20, 10, 80, 340}, userItem { disabled };                                           // 10
        {226, 14, 242, 200}, staticText { disabled, "Perimeters" };                         // 11
        {246, 24, 262, 330}, checkBox { enabled, "Count diagonal steps as diagonals" };     // 12
        {108, 10, 212, 340}, userItem { disabled };                                         // 13
        {182, 24, 198, 330}, checkBox { enabled, "Layer times in seconds" };                // 14
    }
};

// The measurement window's own menu: showing the tables, the sort direction, saving the current table as text,
// the default window state.
resource 'MBXR' (9800, "Measurement window") { word 0, fill 6, word 3, word 9800, word 9801, word 9850 };
resource 'MENU' (9800, "Table") {
    9800, textMenuProc, allEnabled, enabled, "Table",
    {
        "Hide Lines#9820", noIcon, "", noMark, plain;
        "Hide Areas#9821", noIcon, "", noMark, plain;
        "Hide Points#9822", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Sort in Reverse#9824", noIcon, "", noMark, plain;
        "Save Table as Text…#6", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Make This Window the Default#9823", noIcon, "", noMark, plain;
    }
};
resource 'MENU' (9801, "Overlays") {
    9801, textMenuProc, allEnabled, enabled, "Overlays",
    {
        "Hide Overlays#9880", noIcon, "", noMark, plain;
        "Selecting a Measure Selects Its Layer#9881", noIcon, "", noMark, plain;
        "Only Measures of the Current Layer#9882", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Area Style…#9883", noIcon, "", noMark, plain;
        "Line Style…#9886", noIcon, "", noMark, plain;
        "Point Style…#9887", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Make Annotation Layer#9884", noIcon, "", noMark, plain;
        "Selected Areas to Selection#9885", noIcon, "", noMark, plain;
    }
};
resource 'MENU' (9850, "Measure") {
    9850, textMenuProc, allEnabled, enabled, "Measure",
    {
        "Measure Objects…#9851", noIcon, "", noMark, plain;
        "Measure Field…#9857", noIcon, "", noMark, plain;
        "Measure Again#9852", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Custom Columns…#9850", noIcon, "", noMark, plain;
        "Show and Hide Columns…#9853", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Measure Options…#9854", noIcon, "", noMark, plain;
        "Leave Out White Pixels#9855", noIcon, "", noMark, plain;
        "Leave Out Black Pixels#9856", noIcon, "", noMark, plain;
    }
};
// Object and field measuring: measure names, progress messages and alerts.
resource 'STR#' (9851, "Object measuring", purgeable) {
    "Object ";
    "mask ";
    "Mask object ";
    "Objects measured: ";
    "An older measurement plug-in is installed as well; only this one measures.";
    "Measuring %1…";
    "Finding the objects of the mask…";
    "Field";
    "No field was measured: the layers hold no set pixels.";
    "There is nothing to measure: the document has no binary layer.";
    "No object was measured.";
};
// Automation: the tasks' names and their group.
resource 'STR#' (9852, "Task names", purgeable) {
    "";
    "";
    "";
    "";
    "";
    "";
    "";
    "Export Measurements";
    "Measure Field";
    "Measure Field Through a Mask";
};
resource 'STR#' (9853, "Layer conditions", purgeable) {
    "The current layer is not a binary layer.";
    "The document has no current layer.";
    "No selected layer is a binary layer.";
    "The document has no layer of the mask's name.";
    "The mask layer is not a binary layer.";
    "No layer is selected.";
};
resource 'STR#' (9854, "Task group", purgeable) {
    "Measurements";
};
resource 'Estr' (9502, purgeable) { pstring "The measurements could not be exported: no file name was given." };

// The set-up rows of the field tasks, and the descriptions of the three tasks.
resource 'STR#' (9855, "Field task set-up", purgeable) {
    "Measure the field (all set pixels of the binary layer) of:";
    "The top layer only";
    "All selected layers";
};
resource 'STR#' (9856, "Field-through-mask task set-up", purgeable) {
    "Name of the binary mask layer:";
    "Measure the field through the mask in:";
    "The top layer only";
    "All selected layers";
};
resource 'STR#' (9857, "Task descriptions", purgeable) {
    "When this task runs, export the %1 table of the targetted image document as text, as %2 in the folder %3.";
    "When this task runs, ask for a file name and export the %1 table of the targetted image document as text.";
    "Measure the field through the mask layer %1 in %2 of the targetted image document.";
    "Measure the field of %1 of the targetted image document.";
};

// The export task: the table it exports, and its set-up dialog. The standard buttons and separator (items 1 to
// 4, moved below the rows), the two ways of naming the file, the folder button and the folder shown; the table's
// pop-up goes at the top and the name's field below the first way, above the folder.
resource 'MENU' (9874, "Export tables") {
    9874, textMenuProc, allEnabled, enabled, "Table:",
    {
        "Lines", noIcon, "", noMark, plain;
        "Areas", noIcon, "", noMark, plain;
        "Points", noIcon, "", noMark, plain;
    }
};
resource 'DLOG' (9877, "Export task") {
    {0, 0, 72, 600}, movableDBoxProc, invisible, noGoAway, 0, 9877, "Setup task", noAutoCenter
};
resource 'DITL' (9877) {
    {
        {36, 510, 56, 580}, button { enabled, "OK#100" };                                     // 1
        {36, 430, 56, 500}, button { enabled, "Cancel#101" };                                 // 2
        {36, 19, 56, 149}, button { enabled, "New Variable…#9600" };                          // 3
        {20, 19, 21, 581}, userItem { disabled };                                             // 4 the separator
        {54, 20, 72, 400}, radioButton { enabled, "Export under this name://1" };            // 5
        {206, 20, 224, 400}, radioButton { enabled, "Ask for the name when the task runs//1" }; // 6
        {120, 40, 140, 190}, button { enabled, "Choose Folder…" };                            // 7
        {122, 200, 138, 580}, staticText { disabled, "into the folder:" };                    // 8
        {148, 40, 180, 592}, staticText { disabled, "" };                                     // 9 the folder
    }
};
resource 'cicn' (9877) png "pictures/export-task.png";
resource 'cicn' (9878) png "pictures/field-task.png";
resource 'cicn' (9879) png "pictures/field-mask-task.png";

// The overlays' style dialogs: areas (with a sample drawn from picture 9800), lines and points.
resource 'PICT' (9800) png "pictures/area-sample.png";
resource 'Rtpl' (9802) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000";
resource 'DLOG' (9802, "Area style") {
    {0, 0, 270, 430}, movableDBoxProc, invisible, noGoAway, 0, 9802, "Area Style", alertPositionParentWindow
};
resource 'DITL' (9802) {
    {
        {235, 340, 255, 410}, button { enabled, "OK#100" };                                          // 1
        {235, 255, 255, 330}, button { enabled, "Cancel#101" };                                      // 2
        {34, 20, 50, 110}, radioButton { enabled, "Top left#9890//1" };                              // 3
        {54, 70, 70, 160}, radioButton { enabled, "Centred#9890//1" };                               // 4
        {34, 120, 50, 210}, radioButton { enabled, "Top right#9890//1" };                            // 5
        {74, 20, 90, 110}, radioButton { enabled, "Bottom left#9890//1" };                           // 6
        {98, 20, 114, 110}, radioButton { enabled, "No tag#9890//1" };                               // 7
        {74, 120, 90, 210}, radioButton { enabled, "Bottom right#9890//1" };                         // 8
        {34, 240, 124, 410}, staticText { disabled, "@$CROIFeedbackPreviewPane$Rtpl$9802" };         // 9
        {134, 20, 150, 410}, checkBox { enabled, "Make the selected areas the image's selection#9890" }; // 10
        {154, 20, 170, 200}, checkBox { enabled, "Draw the outline#9890" };                          // 11
        {154, 220, 170, 410}, checkBox { enabled, "Draw the box#9891" };                             // 12
        {180, 20, 196, 200}, radioButton { enabled, "Tag shows creation number#9892//2" };           // 13
        {180, 220, 196, 410}, radioButton { enabled, "Tag shows table number#9892//2" };             // 14
        {200, 20, 228, 410}, staticText { disabled, "" };                                            // 15
        {12, 20, 28, 210}, staticText { disabled, "Tag:" };                                          // 16
    }
};
resource 'DLOG' (9803, "Line style") {
    {0, 0, 90, 300}, movableDBoxProc, invisible, noGoAway, 0, 9803, "Line Style", alertPositionParentWindow
};
resource 'DITL' (9803) {
    {
        {55, 210, 75, 280}, button { enabled, "OK#100" };                                            // 1
        {55, 125, 75, 200}, button { enabled, "Cancel#101" };                                        // 2
        {20, 20, 36, 280}, checkBox { enabled, "Show the lengths of lines" };                        // 3
    }
};
resource 'DLOG' (9804, "Point style") {
    {0, 0, 170, 320}, movableDBoxProc, invisible, noGoAway, 0, 9804, "Point Style", alertPositionParentWindow
};
resource 'DITL' (9804) {
    {
        {135, 230, 155, 300}, button { enabled, "OK#100" };                                          // 1
        {135, 145, 155, 220}, button { enabled, "Cancel#101" };                                      // 2
        {20, 20, 36, 300}, checkBox { enabled, "Draw the tracks#9810" };                             // 3
        {64, 40, 80, 300}, checkBox { enabled, "Label tracks with their speed" };                    // 4
        {44, 40, 60, 300}, checkBox { enabled, "Arrow heads on tracks" };                            // 5
        {88, 20, 104, 300}, staticText { disabled, "" };                                             // 6
        {100, 20, 116, 300}, checkBox { enabled, "Show the points' numbers" };                       // 7
    }
};

// The custom column editor: the custom columns of the current table's kind, the fields of the one selected, and
// the variables and operators that can be put into its expression.
resource 'MENU' (9862, "Column type") {
    9862, textMenuProc, allEnabled, enabled, "",
    {
        "Number", noIcon, "", noMark, plain;
        "Text", noIcon, "", noMark, plain;
    }
};
resource 'Rtpl' (9862) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 2686";
// A variable name: letters and digits (the dialog lets "_" in and keeps "+", "-" and "." out).
resource 'Rtpl' (9852) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'DLOG' (9852, "Custom columns") {
    {0, 0, 360, 560}, movableDBoxProc, invisible, noGoAway, 0, 9852, "Custom Columns", alertPositionParentWindow
};
resource 'DITL' (9852) {
    {
        {325, 470, 345, 540}, button { enabled, "OK#100" };                                       // 1
        {325, 385, 345, 460}, button { enabled, "Cancel#101" };                                   // 2
        {230, 110, 250, 190}, button { enabled, "Delete#9862" };                                  // 3
        {32, 20, 222, 190}, userItem { enabled };                                                 // 4
        {32, 20, 222, 190}, userItem { enabled };                                                 // 5
        {24, 205, 310, 545}, userItem { disabled };                                               // 6
        {40, 290, 56, 535}, editText { enabled, "" };                                             // 7
        {64, 290, 80, 450}, editText { enabled, "@$CValidatedText$Rtpl$9852" };                   // 8
        {88, 290, 108, 400}, staticText { enabled, "@$CBetterPopupPane$Rtpl$9862" };              // 9
        {114, 215, 130, 535}, checkBox { enabled, "Show as a whole number" };                     // 10
        {134, 215, 150, 535}, checkBox { enabled, "Show a colour swatch" };                       // 11
        {182, 215, 300, 370}, userItem { enabled };                                               // 12
        {182, 215, 300, 370}, userItem { enabled };                                               // 13
        {182, 380, 300, 535}, userItem { enabled };                                               // 14
        {182, 380, 300, 535}, userItem { enabled };                                               // 15
        {156, 290, 172, 535}, editText { enabled, "" };                                           // 16
        {230, 20, 250, 100}, button { enabled, "New#9860" };                                      // 17
        {10, 20, 26, 190}, staticText { disabled, "Custom columns:" };                            // 18
        {40, 215, 56, 285}, staticText { disabled, "Title:" };                                    // 19
        {64, 215, 80, 285}, staticText { disabled, "Variable:" };                                 // 20
        {88, 215, 104, 285}, staticText { disabled, "Type:" };                                    // 21
        {156, 215, 172, 285}, staticText { disabled, "Formula:" };                                // 22
    }
};
resource 'ALRT' (9854, purgeable) {
    {0, 0, 120, 400}, 9854,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionParentWindow
};
resource 'DITL' (9854, purgeable) {
    {
        {88, 310, 108, 380}, button { enabled, "OK" };
        {12, 20, 76, 380}, staticText { disabled, "The variable name \"^0\" cannot be used: it is taken by another column or begins with a digit." };
    }
};
resource 'ALRT' (9859, purgeable) {
    {0, 0, 100, 400}, 9859,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionParentWindow
};
resource 'DITL' (9859, purgeable) {
    {
        {68, 310, 88, 380}, button { enabled, "OK" };
        {12, 20, 56, 380}, staticText { disabled, "A column needs a title." };
    }
};
// A formula that cannot be read: ^0 is one of the reasons below, in which ^1 is the name the reading stopped at.
resource 'ALRT' (9857, purgeable) {
    {0, 0, 120, 400}, 9857,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionParentWindow
};
resource 'DITL' (9857, purgeable) {
    {
        {88, 310, 108, 380}, button { enabled, "OK" };
        {12, 20, 76, 380}, staticText { disabled, "The formula cannot be used: ^0 The column keeps its formula." };
    }
};
resource 'STR#' (9860, "Formula problems", purgeable) {
    "no table or layer variable is named \"^1\".";
    "its brackets do not pair up.";
    "a value or an operator is missing, or one is left over.";
    "\"^1\" does not apply to that kind of value.";
    "it holds something that is neither a number, a text, a name nor an operator.";
    "the evaluator answered ^1.";
};

// Showing and hiding the columns of the current table: the shown ones are selected.
resource 'DLOG' (9855, "Columns shown") {
    {0, 0, 300, 300}, movableDBoxProc, invisible, noGoAway, 0, 9855, "Show and Hide Columns", alertPositionParentWindow
};
resource 'DITL' (9855) {
    {
        {265, 210, 285, 280}, button { enabled, "OK#100" };                                       // 1
        {265, 125, 285, 200}, button { enabled, "Cancel#101" };                                   // 2
        {32, 20, 222, 280}, userItem { enabled };                                                 // 3
        {32, 20, 222, 280}, userItem { enabled };                                                 // 4
        {230, 20, 250, 110}, button { enabled, "Show All#9865" };                                 // 5
        {230, 120, 250, 210}, button { enabled, "Hide All#9866" };                                // 6
        {10, 20, 26, 280}, staticText { disabled, "Columns shown (selected):" };                  // 7
    }
};

// What every area measure computes.
resource 'DLOG' (9850, "Measure options") {
    {0, 0, 130, 320}, movableDBoxProc, invisible, noGoAway, 0, 9850, "Measure Options", alertPositionParentWindow
};
resource 'DITL' (9850) {
    {
        {95, 230, 115, 300}, button { enabled, "OK#100" };                                        // 1
        {95, 145, 115, 220}, button { enabled, "Cancel#101" };                                    // 2
        {16, 20, 32, 300}, checkBox { enabled, "Perimeter and roundness" };                       // 3
        {38, 20, 54, 300}, checkBox { enabled, "Area and intensity statistics" };                 // 4
        {60, 20, 76, 300}, checkBox { enabled, "Centre of gravity" };                             // 5
    }
};

// Object and field measuring: the layers measured, directly or through a mask chosen with its preview.
// A smallest area: any number, in the general form, no limits.
resource 'Rtpl' (9851) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
// The mask pop-up: the layers make the menu.
resource 'Rtpl' (9853) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF";
// The mask's preview.
resource 'Rtpl' (9860) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 FFFF FFFF 0000";
resource 'DLOG' (9851, "Measure objects") {
    {0, 0, 300, 480}, movableDBoxProc, invisible, noGoAway, 0, 9851, "Measure Objects", alertPositionParentWindow
};
resource 'DITL' (9851) {
    {
        {265, 390, 285, 460}, button { enabled, "OK#100" };                                       // 1
        {265, 305, 285, 380}, button { enabled, "Cancel#101" };                                   // 2
        {12, 20, 28, 280}, staticText { disabled, "Find the objects of:" };                       // 3
        {34, 30, 50, 280}, radioButton { enabled, "The binary layers themselves#9870//1" };       // 4
        {54, 30, 70, 280}, radioButton { enabled, "A mask layer#9870//1" };                       // 5
        {96, 30, 112, 280}, radioButton { enabled, "The top layer only#9871//2" };                // 6
        {116, 30, 132, 280}, radioButton { enabled, "All selected layers#9871//2" };              // 7
        {150, 20, 166, 280}, checkBox { enabled, "Ignore objects that touch image edges" };       // 8
        {176, 200, 192, 270}, editText { enabled, "@$CValidatedText$Rtpl$9851" };                 // 9
        {20, 295, 250, 465}, userItem { disabled };                                               // 10
        {40, 305, 60, 455}, staticText { enabled, "@$CLayerPopupPane$Rtpl$9853" };                // 11
        {70, 305, 240, 455}, staticText { disabled, "@$CLayerPreviewPane$Rtpl$9860" };            // 12
        {176, 20, 192, 195}, staticText { disabled, "Smallest area measured:" };                  // 13
        {76, 20, 92, 280}, staticText { disabled, "Measure on:" };                                // 14
    }
};
resource 'DLOG' (9860, "Measure field") {
    {0, 0, 270, 480}, movableDBoxProc, invisible, noGoAway, 0, 9860, "Measure Field", alertPositionParentWindow
};
resource 'DITL' (9860) {
    {
        {235, 390, 255, 460}, button { enabled, "OK#100" };                                       // 1
        {235, 305, 255, 380}, button { enabled, "Cancel#101" };                                   // 2
        {34, 30, 50, 280}, radioButton { enabled, "The binary layers themselves#9870//2" };       // 3
        {54, 30, 70, 280}, radioButton { enabled, "A mask layer#9870//2" };                       // 4
        {96, 30, 112, 280}, radioButton { enabled, "The top layer only#9871//1" };                // 5
        {116, 30, 132, 280}, radioButton { enabled, "All selected layers#9871//1" };              // 6
        {20, 295, 220, 465}, userItem { disabled };                                               // 7
        {12, 20, 28, 280}, staticText { disabled, "Measure all set pixels of:" };                 // 8
        {40, 305, 60, 455}, staticText { enabled, "@$CLayerPopupPane$Rtpl$9853" };                // 9
        {70, 305, 210, 455}, staticText { disabled, "@$CLayerPreviewPane$Rtpl$9860" };            // 10
        {76, 20, 92, 280}, staticText { disabled, "Measure on:" };                                // 11
    }
};

// The old-style tasks: the tables they choose from, and the texts of their descriptions.
resource 'MENU' (9873, "Task tables") {
    9873, textMenuProc, allEnabled, enabled, "",
    {
        "Lines", noIcon, "", noMark, plain;
        "Areas", noIcon, "", noMark, plain;
        "Points", noIcon, "", noMark, plain;
    }
};
resource 'STR#' (9858, "Task descriptions", purgeable) {
    "Measure objects in %1";
    "All selected layers";
    "the";
    "Current layer";
    "Ignore objects that touch image edges";
    " and ";
    "Ignore objects with an area smaller than \"%1\".";
    "Measure objects in the mask layer \"%1\", redirecting density measurements to ";
    "From the %1 table of the targetted image document, extract the line measurement in the column called \"%2\" and from row number \"%3\". Put the result into \"%4\"";
    "None";
    "Count the number of measurements in the %1 measurement table of the targetted image document and put the result in \"%2\"";
    "In the %1 table of the targetted image document, find a measurement in column \"%2\" starting at row \"%3\" where the value is \"%4\" and put the row number into \"%5\"";
    "Clear all the measurements from the %1 measurement table of the targetted image document";
};

// The set-up panels of the numbered tasks in the task runner: the items the module reads first (objects: 1 top
// layer, 2 all selected layers, 3 skip edge objects; tables: 1 the table), then the tasks' parameter fields.
resource 'CNTL' (9873, "Task table") { {0, 0, 20, 200}, 1, visible, 0, 9873, popupMenuProc, 0, "" };
resource 'DITL' (9881, "Measure objects task") {
    {
        {10, 10, 26, 250}, radioButton { enabled, "Current layer" }; // 1
        {30, 10, 46, 250}, radioButton { enabled, "All selected layers" }; // 2
        {50, 10, 66, 330}, checkBox { enabled, "Ignore objects that touch image edges" }; // 3
        {76, 10, 92, 150}, staticText { disabled, "Smallest area:" }; // 4
        {76, 160, 92, 230}, editText { enabled, "$Auto/I/1/number/0" }; // 5
    }
};
resource 'DITL' (9882, "Measure mask objects task") {
    {
        {10, 10, 26, 250}, radioButton { enabled, "Current layer" }; // 1
        {30, 10, 46, 250}, radioButton { enabled, "All selected layers" }; // 2
        {50, 10, 66, 330}, checkBox { enabled, "Ignore objects that touch image edges" }; // 3
        {76, 10, 92, 150}, staticText { disabled, "Smallest area:" }; // 4
        {76, 160, 92, 230}, editText { enabled, "$Auto/I/1/number/0" }; // 5
        {102, 10, 118, 150}, staticText { disabled, "Mask layer:" }; // 6
        {102, 160, 118, 330}, editText { enabled, "$Auto/I/2/string" }; // 7
    }
};
resource 'DITL' (9884, "Extract task") {
    {
        {10, 10, 30, 210}, control { enabled, 9873 }; // 1
        {40, 10, 56, 150}, staticText { disabled, "Column:" }; // 2
        {40, 160, 56, 330}, editText { enabled, "$Auto/I/1/string" }; // 3
        {66, 10, 82, 150}, staticText { disabled, "Row:" }; // 4
        {66, 160, 82, 230}, editText { enabled, "$Auto/I/2/number/1" }; // 5
        {92, 10, 108, 150}, staticText { disabled, "Result:" }; // 6
        {92, 160, 108, 330}, editText { enabled, "$Auto/O/3/number" }; // 7
    }
};
resource 'DITL' (9885, "Count task") {
    {
        {10, 10, 30, 210}, control { enabled, 9873 }; // 1
        {40, 10, 56, 150}, staticText { disabled, "Result:" }; // 2
        {40, 160, 56, 330}, editText { enabled, "$Auto/O/1/number" }; // 3
    }
};
resource 'DITL' (9886, "Find task") {
    {
        {10, 10, 30, 210}, control { enabled, 9873 }; // 1
        {40, 10, 56, 150}, staticText { disabled, "Column:" }; // 2
        {40, 160, 56, 330}, editText { enabled, "$Auto/I/1/string" }; // 3
        {66, 10, 82, 150}, staticText { disabled, "From row:" }; // 4
        {66, 160, 82, 230}, editText { enabled, "$Auto/I/2/number/1" }; // 5
        {92, 10, 108, 150}, staticText { disabled, "Value:" }; // 6
        {92, 160, 108, 230}, editText { enabled, "$Auto/I/3/number" }; // 7
        {118, 10, 134, 150}, staticText { disabled, "Result:" }; // 8
        {118, 160, 134, 330}, editText { enabled, "$Auto/O/4/number" }; // 9
    }
};
resource 'DITL' (9887, "Clear task") {
    {
        {10, 10, 30, 210}, control { enabled, 9873 }; // 1
    }
};
