// The Sutter devices: the module descriptor (signature 'STRD', a preference panel, no menus, no idle time; the window
// flag lets the application-starting messages through) and the texts of its devices. The module's resources are
// numbered from its resource base, 24300.

resource 'MDIR' (24300) {
    ostype 'PLG+', ostype 'STRD', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 24300, word 24300
};
resource 'STR ' (24300) { "Sutter Devices" };

// The Lambda 10's wheels A and B (1, 2), the DG-4's selector (3), the lines on the serial page of the Lambda 10
// (5) and of the DG-4 (6).
resource 'STR#' (24300, "Device names", purgeable) {
    "Sutter Wheel A";
    "Sutter Wheel B";
    "Sutter DG-4";
    "";
    "Sutter Lambda 10";
    "Sutter DG-4";
};

// The session log's prefix of a device that could not be set up.
resource 'STR#' (24301, "Log texts", purgeable) {
    "A Sutter device could not be set up: ";
};

// The Lambda 10's shutters A and B.
resource 'STR#' (24302, "Shutter names", purgeable) {
    "Sutter Shutter A";
    "Sutter Shutter B";
};

// The preference panel, kept in the module's 88-byte record 'SUpf' 24300: the speeds of wheel A (item 1) and wheel
// B (2), and whether the Lambda 10's commands are preceded by 0xEE (3).
resource 'cicn' (24300) png "pictures/sutter-controller.png";
resource 'pDSC' (24300, "Sutter Devices") $"5EEC 5EEC 5EEC 0000 0000 5355 7066 0000 0000 0E53 7574 7465 7220 4465 7669 6365 7300 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'DITL' (24300, purgeable) {
    {
        {10, 170, 30, 330}, control { enabled, 24301 };                                         // 1
        {40, 170, 60, 330}, control { enabled, 24302 };                                         // 2
        {70, 170, 90, 350}, control { enabled, 24303 };                                         // 3
        {12, 20, 28, 165}, staticText { disabled, "Wheel A speed:" };                           // 4
        {42, 20, 58, 165}, staticText { disabled, "Wheel B speed:" };                           // 5
        {72, 20, 88, 165}, staticText { disabled, "Lambda 10 commands:" };                      // 6
    }
};

resource 'CNTL' (24301, "Wheel A speed") { {0, 0, 20, 160}, 1, visible, 0, 24301, popupMenuProc, 0, "" };
resource 'CNTL' (24302, "Wheel B speed") { {0, 0, 20, 160}, 1, visible, 0, 24301, popupMenuProc, 0, "" };
resource 'CNTL' (24303, "Prefix") { {0, 0, 20, 180}, 1, visible, 0, 24303, popupMenuProc, 0, "" };

resource 'MENU' (24301, "Wheel speed") {
    24301, textMenuProc, allEnabled, enabled, "",
    {
        "0 (fastest)", noIcon, noKey, noMark, plain;
        "1", noIcon, noKey, noMark, plain;
        "2", noIcon, noKey, noMark, plain;
        "3", noIcon, noKey, noMark, plain;
        "4", noIcon, noKey, noMark, plain;
        "5", noIcon, noKey, noMark, plain;
        "6", noIcon, noKey, noMark, plain;
        "7 (slowest)", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (24303, "Prefix") {
    24303, textMenuProc, allEnabled, enabled, "",
    {
        "Preceded by 0xEE", noIcon, noKey, noMark, plain;
        "Without a prefix", noIcon, noKey, noMark, plain;
    }
};
