// The Windows menu lists the open windows below its two commands; the Palettes menu lists the palettes below its
// three.
resource 'MENU' (500, "Windows") {
    500, textMenuProc, allEnabled, enabled, "Windows",
    {
        "Arrange Windows…#4001", noIcon, noKey, noMark, plain;
        "Session Log#101", noIcon, "L", noMark, plain
    }
};

resource 'MENU' (240, "Palettes") {
    240, textMenuProc, allEnabled, enabled, "Palettes",
    {
        "Show Palettes#4011", noIcon, noKey, noMark, plain;
        "Hide Palettes#4012", noIcon, noKey, noMark, plain;
        "Iconise Palettes#4013", noIcon, noKey, noMark, plain
    }
};

// Arranging the windows: the four ways (items 3 to 6; the chosen one is framed) and whether the palettes follow.
resource 'DLOG' (512, "Arrange Windows", purgeable) {
    {0, 0, 190, 420}, movableDBoxProc, invisible, noGoAway, 0, 512, "Arrange Windows", alertPositionMainScreen
};

resource 'DITL' (512, purgeable) {
    {
        {156, 330, 176, 400}, button { enabled, "OK" };
        {156, 240, 176, 310}, button { enabled, "Cancel" };
        {44, 20, 100, 100}, staticText { enabled, "Stack" };
        {44, 120, 100, 200}, staticText { enabled, "Stack and resize" };
        {44, 220, 100, 300}, staticText { enabled, "Tile above each other" };
        {44, 320, 100, 400}, staticText { enabled, "Tile side by side" };
        {12, 20, 30, 400}, staticText { disabled, "Arrange the open windows:" };
        {106, 20, 122, 400}, staticText { disabled, "" };
        {126, 20, 144, 300}, checkBox { enabled, "Arrange the palettes too" };
    }
};
