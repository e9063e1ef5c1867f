// The program's menu bar: the application menu, File, Edit and Image. Item texts carry their command after '#'.
resource 'MBAR' (1) { 1, 2, 3, 4 };

resource 'MENU' (1) {
    1, textMenuProc, allEnabled, enabled, "Quorvex",
    {
        "About Quorvex…#256", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Preferences…#2054", noIcon, ",", noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Show Session Log#101", noIcon, noKey, noMark, plain;
        "Turn Debug Mode On#257", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (2) {
    2, textMenuProc, allEnabled, enabled, "File",
    {
        "New#2", noIcon, "N", noMark, plain;
        "Open…#3", noIcon, "O", noMark, plain;
        "Open Several…#103", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Close#4", noIcon, "W", noMark, plain;
        "Save#5", noIcon, "S", noMark, plain;
        "Save As…#6", noIcon, noKey, noMark, plain;
        "Save As Multiple…#1038", noIcon, noKey, noMark, plain;
        "Revert#7", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Page Setup…#8", noIcon, noKey, noMark, plain;
        "Print…#9", noIcon, "P", noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Quit#1", noIcon, "Q", noMark, plain;
    }
};

resource 'MENU' (3) {
    3, textMenuProc, allEnabled, enabled, "Edit",
    {
        "Undo#16", noIcon, "Z", noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Cut#18", noIcon, "X", noMark, plain;
        "Copy#19", noIcon, "C", noMark, plain;
        "Paste#20", noIcon, "V", noMark, plain;
        "Clear#21", noIcon, noKey, noMark, plain;
        "Select All#23", noIcon, "A", noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Paste as New Image#80", noIcon, noKey, noMark, plain;
        "Show Clipboard#22", noIcon, noKey, noMark, plain;
    }
};

// The image document's commands; each is enabled by the front image window when its image allows it.
resource 'MENU' (4) {
    4, textMenuProc, allEnabled, enabled, "Image",
    {
        "Change Depth…#1003", noIcon, noKey, noMark, plain;
        "Edit Palette…#1028", noIcon, noKey, noMark, plain;
        "Contrast…#1023", noIcon, noKey, noMark, plain;
        "Colour Balance…#1053", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Invert#2101", noIcon, noKey, noMark, plain;
        "Resize…#2051", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Calibrate…#2052", noIcon, noKey, noMark, plain;
        "Show Rulers#2053", noIcon, noKey, noMark, plain;
        "Show Scale Bar#1057", noIcon, noKey, noMark, plain;
        "Scale Bar Options…#1058", noIcon, noKey, noMark, plain;
    }
};

// The acquisition commands and the plug-ins' own commands go into this menu; it joins the bar with its first item.
resource 'MENU' (130) {
    130, textMenuProc, allEnabled, enabled, "Acquire",
    {
    }
};

// The plug-ins' image-processing commands; the menu joins the bar with its first item.
resource 'MENU' (400) {
    400, textMenuProc, allEnabled, enabled, "Process",
    {
    }
};

// The plug-ins' commands that make layers from layers; the menu joins the bar with its first item.
resource 'MENU' (8960) {
    8960, textMenuProc, allEnabled, enabled, "Layers",
    {
    }
};
