// The image-notes plug-in: its module descriptor (menus, windows, LIFF blocks), the notes window with its menu
// bar, the texts of its menu item, tasks and export dialog, and its failure texts. The module's resources are
// numbered from its resource base, 14200.

resource 'MDIR' (14200) {
    ostype 'PLG+', ostype 'Kwph', word 0x0001, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 14200, word 14200
};
resource 'STR ' (14200) { "Image Notes" };

resource 'STR#' (14200, "Menu items", purgeable) {
    "Show Image Notes";
    "Hide Image Notes";
};
resource 'STR#' (14201, "Task names", purgeable) {
    "Append to Image Notes";
    "Export Image Notes";
};
resource 'STR#' (14202, "Group names", purgeable) {
    "Image Notes";
};
resource 'STR#' (14203, "Export dialog", purgeable) {
    "Export image-notes As Text";
    "Untitled image-notes.txt";
};
resource 'STR#' (14204, "Export descriptions", purgeable) {
    "When this task runs, ask for a file name and export the notes of the targetted document as text.";
    "When this task runs, export the notes of the targetted document as text, as %1 in the folder %2.";
};

resource 'STR#' (14205, "Log lines", purgeable) {
    "The notes of \"%1\" could not be read from their file and were left out (error %2).";
};

resource 'Estr' (14200, purgeable) { pstring "The text to append to the notes is missing." };
resource 'Estr' (14201, purgeable) { pstring "The notes task has no target image document." };
resource 'Estr' (9502, purgeable) { pstring "The notes could not be exported: no file name was given." };

// The icon of a sound in the notes, and the export task's icon.
resource 'ICN#' (777, "Sound", purgeable) {
    hex $"00000000 00000000 00000000 00000000 00000000 00004000 0000C00C 0001C00E",
    hex $"0003C007 0007C063 000FC033 001FC039 0FFFC399 0FFFC18C 0FFFC1CC 0FFFC0CC",
    hex $"0FFFC0CC 0FFFC0CC 0FFFC1CC 0FFFC18C 001FC399 000FC039 0007C033 0003C063",
    hex $"0001C007 0000C00E 0000400C 00000000 00000000 00000000 00000000 00000000",
    hex $"00000000 00000000 00000000 00000000 0000E000 0001E01E 0003E01F 0007E01F",
    hex $"000FE0FF 001FE0FF 003FE0FF 1FFFE7FF 1FFFE7FF 1FFFE7FF 1FFFE3FE 1FFFE3FE",
    hex $"1FFFE1FE 1FFFE3FE 1FFFE3FE 1FFFE7FF 1FFFE7FF 003FE7FF 001FE0FF 000FE0FF",
    hex $"0007E0FF 0003E01F 0001E01F 0000E01E 00000000 00000000 00000000 00000000"
};
resource 'cicn' (14201) png "pictures/export-notes-task.png";

// The notes window: a menu bar over the notes.
resource 'WIND' (14200, purgeable) { {80, 640, 440, 1100}, documentProc, invisible, goAway, 0, "Notes", noAutoCenter };

resource 'MBXR' (14200, "Notes window") { word 0, fill 6, word 5, word 14200, word 14201, word 14202, word 12, word 14203 };
// The installed fonts are appended when a window is made.
resource 'MENU' (14200, "Font") {
    14200, textMenuProc, allEnabled, enabled, "Font",
    {
    }
};
resource 'MENU' (14201, "Size") {
    14201, textMenuProc, allEnabled, enabled, "Size",
    {
        "9#14220", noIcon, "", noMark, plain;
        "10#14221", noIcon, "", noMark, plain;
        "12#14222", noIcon, "", noMark, plain;
        "14#14223", noIcon, "", noMark, plain;
        "18#14224", noIcon, "", noMark, plain;
        "24#14225", noIcon, "", noMark, plain;
        "36#14226", noIcon, "", noMark, plain;
        "48#14227", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Smaller#14228", noIcon, "", noMark, plain;
        "Larger#14229", noIcon, "", noMark, plain;
    }
};
resource 'MENU' (14202, "Style") {
    14202, textMenuProc, allEnabled, enabled, "Style",
    {
        "Plain#14230", noIcon, "", noMark, plain;
        "Bold#14231", noIcon, "", noMark, plain;
        "Italic#14232", noIcon, "", noMark, plain;
        "Underline#14233", noIcon, "", noMark, plain;
        "Outline#14234", noIcon, "", noMark, plain;
        "Shadow#14235", noIcon, "", noMark, plain;
        "Condensed#14236", noIcon, "", noMark, plain;
        "Extended#14237", noIcon, "", noMark, plain;
    }
};
resource 'MENU' (12, "Edit") {
    12, textMenuProc, allEnabled, enabled, "Edit",
    {
        "Undo#16", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Cut#18", noIcon, "", noMark, plain;
        "Copy#19", noIcon, "", noMark, plain;
        "Paste#20", noIcon, "", noMark, plain;
        "Clear#21", noIcon, "", noMark, plain;
        "Select All#23", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Align Left#41", noIcon, "", noMark, plain;
        "Centre#42", noIcon, "", noMark, plain;
        "Align Right#40", noIcon, "", noMark, plain;
        "Justify#43", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Export as Text…#6", noIcon, "", noMark, plain;
        "Page Setup…#8", noIcon, "", noMark, plain;
        "Print…#9", noIcon, "", noMark, plain;
    }
};
resource 'MENU' (14203, "Colour") {
    14203, textMenuProc, allEnabled, enabled, "Colour",
    {
        "Black#14250", noIcon, "", noMark, plain;
        "Red#14251", noIcon, "", noMark, plain;
        "Green#14252", noIcon, "", noMark, plain;
        "Blue#14253", noIcon, "", noMark, plain;
        "Cyan#14254", noIcon, "", noMark, plain;
        "Magenta#14255", noIcon, "", noMark, plain;
        "Yellow#14256", noIcon, "", noMark, plain;
    }
};

// The set-up panel of the append task in the task runner: the new-line check box (item 2, which the module reads),
// then the text to append.
resource 'DITL' (14210, "Append task") {
    {
        {10, 10, 26, 150}, staticText { disabled, "Text to append:" }; // 1
        {36, 10, 52, 330}, checkBox { enabled, "Append a new line" }; // 2
        {10, 160, 26, 400}, editText { enabled, "$Auto/I/1/string" }; // 3
    }
};

// The set-up dialog of the export task: the standard buttons and separator (items 1 to 4, moved below the rows),
// the two ways of naming the file, the folder button and the folder shown. The name's field goes below the first
// way, above the folder; the task binds the items from item 5 on to its parameters.
resource 'DLOG' (14204, "Export task") {
    {0, 0, 72, 600}, movableDBoxProc, invisible, noGoAway, 0, 14204, "Setup task", noAutoCenter
};
resource 'DITL' (14204) {
    {
        {36, 510, 56, 580}, button { enabled, "OK#100" };                              // 1
        {36, 430, 56, 500}, button { enabled, "Cancel#101" };                          // 2
        {36, 19, 56, 149}, button { enabled, "New Variable…#9600" };                   // 3
        {20, 19, 21, 581}, userItem { disabled };                                      // 4 the separator
        {20, 20, 38, 400}, radioButton { enabled, "Export under this name://1" };     // 5
        {172, 20, 190, 400}, radioButton { enabled, "Ask for the name when the task runs//1" }; // 6
        {86, 40, 106, 190}, button { enabled, "Choose Folder…" };                      // 7
        {88, 200, 104, 580}, staticText { disabled, "into the folder:" };              // 8
        {114, 40, 146, 592}, staticText { disabled, "" };                              // 9 the folder
    }
};
