// The program's menu bar: the application menu and the File menu. Item texts carry their command after '#'.
resource 'MBAR' (1) { 1, 2 };

resource 'MENU' (1) {
    1, textMenuProc, allEnabled, enabled, "Quorvex",
    { "About Quorvex…", noIcon, noKey, noMark, plain }
};

resource 'MENU' (2) {
    2, textMenuProc, allEnabled, enabled, "File",
    { "Quit#1", noIcon, "Q", noMark, plain }
};
