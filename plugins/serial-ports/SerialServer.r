// The serial server: its module descriptor (signature 'ssrv', a preference page, no menus; the window flag lets the
// application-starting message through, on which the devices are invited to register) and its texts. The module's
// resources are numbered from its resource base, 12500.

resource 'MDIR' (12500) {
    ostype 'PLG+', ostype 'ssrv', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 12500, word 12500
};
resource 'STR ' (12500) { "Serial Ports" };

// ^1 the device's name, ^2 the port's, ^3 its line settings; in the last, ^1 the port's device path and ^2 the
// system's reason.
resource 'STR#' (12500, "Serial texts", purgeable) {
    "^1 uses the serial port ^2 (^3).";
    "^1 could not open the serial port ^2: ";
    "unknown error";
    "Task port";
    "^1: communication failed: ";
    "Sent \"^1\".";
    "Read \"^1\".";
    "^1:";
    "Sent the bytes ^1.";
    "Read the byte ^1.";
    "^1 has no serial port.";
    "^1 is left without a serial port: ^2 already serves ^3.";
    "The stored serial port assignments are damaged; every device starts without a port.";
    "^1 does not answer: what waits for it fails at once until it is heard again.";
    "^1 answers again.";
    "The serial port ^1 could not be opened: ^2.";
};

resource 'STR#' (12501, "Port page texts", purgeable) {
    "No port";
};

resource 'Estr' (12500, purgeable) { pstring "The serial port is not open." };
resource 'Estr' (12501, purgeable) { pstring "The serial device did not answer in time." };
resource 'Estr' (12502, purgeable) { pstring "The serial command was stopped." };
resource 'Estr' (12503, purgeable) { pstring "The serial device is busy." };
resource 'Estr' (12504, purgeable) { pstring "The serial device gave a reply that was not understood." };
resource 'Estr' (12505, purgeable) { pstring "The serial command was cancelled before it ran." };
resource 'Estr' (12506, purgeable) { pstring "The serial server is not available." };
resource 'Estr' (12507, purgeable) { pstring "A serial command cannot wait on its own queue." };
resource 'Estr' (12508, purgeable) { pstring "Too many serial commands are waiting." };

// The serial page of the preferences: its descriptor (icon, page items, record 'serP' 12500) and items, numbered
// from the page's base item: the show-all check box is item 4, the device list item 7.
resource 'cicn' (12500) png "pictures/serial-port.png";
resource 'pDSC' (12500, "Serial Ports") $"30D4 30D4 30D4 0000 0000 7365 7250 0000 0000 0C53 6572 6961 6C20 506F 7274 7300 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'DITL' (12500, purgeable) {
    {
        {8, 10, 24, 340}, staticText { disabled, "Devices on serial lines and the port of each:" };  // 1
        {30, 22, 46, 150}, staticText { disabled, "Device" };                                         // 2
        {30, 160, 46, 330}, staticText { disabled, "Port" };                                          // 3
        {212, 10, 230, 340}, checkBox { enabled, "Show all devices" };                                // 4
        {234, 10, 250, 340}, staticText { disabled, "Click a device's port to choose another one." };  // 5
        {252, 10, 268, 340}, staticText { disabled, "Devices in italics did not start this time." };  // 6
        {48, 10, 208, 340}, userItem { enabled };                                                     // 7: devices
    }
};

// The picture beside a row's chosen port.
resource 'PICT' (12500) png "pictures/port-plug.png";

// The line settings of one device (^0 its name; the window's title is the port's name): four pop-ups, the
// device's own defaults (item 10) and a grey frame around the pop-ups (item 13).
resource 'DLOG' (12501, "Line settings") {
    {80, 100, 300, 420}, movableDBoxProc, invisible, noGoAway, 0, 12501, "Line Settings", alertPositionMainScreen
};

resource 'DITL' (12501, purgeable) {
    {
        {186, 236, 206, 306}, button { enabled, "OK" };                                  // 1
        {186, 154, 206, 224}, button { enabled, "Cancel" };                              // 2
        {10, 14, 42, 306}, staticText { disabled, "Line settings of ^0:" };             // 3
        {60, 24, 76, 120}, staticText { disabled, "Speed (baud):" };                    // 4
        {58, 128, 78, 292}, control { enabled, 12501 };                                 // 5: baud rate
        {88, 128, 108, 292}, control { enabled, 12502 };                                // 6: data bits
        {118, 128, 138, 292}, control { enabled, 12503 };                               // 7: stop bits
        {148, 128, 168, 292}, control { enabled, 12504 };                               // 8: parity
        {90, 24, 106, 120}, staticText { disabled, "Data bits:" };                      // 9
        {186, 14, 206, 100}, button { enabled, "Defaults" };                            // 10
        {120, 24, 136, 120}, staticText { disabled, "Stop bits:" };                     // 11
        {150, 24, 166, 120}, staticText { disabled, "Parity:" };                        // 12
        {48, 14, 176, 306}, userItem { disabled };                                      // 13: frame
    }
};

resource 'CNTL' (12501, "Baud rate") { {58, 128, 78, 292}, 0, visible, 0, 12501, popupMenuProc, 0, "" };
resource 'CNTL' (12502, "Data bits") { {88, 128, 108, 292}, 0, visible, 0, 12502, popupMenuProc, 0, "" };
resource 'CNTL' (12503, "Stop bits") { {118, 128, 138, 292}, 0, visible, 0, 12503, popupMenuProc, 0, "" };
resource 'CNTL' (12504, "Parity") { {148, 128, 168, 292}, 0, visible, 0, 12504, popupMenuProc, 0, "" };

resource 'MENU' (12501, "Baud rate") {
    12501, textMenuProc, allEnabled, enabled, "Baud",
    {
        "300", noIcon, noKey, noMark, plain;
        "600", noIcon, noKey, noMark, plain;
        "1200", noIcon, noKey, noMark, plain;
        "1800", noIcon, noKey, noMark, plain;
        "2400", noIcon, noKey, noMark, plain;
        "3600", noIcon, noKey, noMark, plain;
        "4800", noIcon, noKey, noMark, plain;
        "7200", noIcon, noKey, noMark, plain;
        "9600", noIcon, noKey, noMark, plain;
        "19200", noIcon, noKey, noMark, plain;
        "38400", noIcon, noKey, noMark, plain;
        "57600", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (12502, "Data bits") {
    12502, textMenuProc, allEnabled, enabled, "Data bits",
    {
        "5", noIcon, noKey, noMark, plain;
        "6", noIcon, noKey, noMark, plain;
        "7", noIcon, noKey, noMark, plain;
        "8", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (12503, "Stop bits") {
    12503, textMenuProc, allEnabled, enabled, "Stop bits",
    {
        "1", noIcon, noKey, noMark, plain;
        "1.5", noIcon, noKey, noMark, plain;
        "2", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (12504, "Parity") {
    12504, textMenuProc, allEnabled, enabled, "Parity",
    {
        "None", noIcon, noKey, noMark, plain;
        "Odd", noIcon, noKey, noMark, plain;
        "Even", noIcon, noKey, noMark, plain;
    }
};

// A double click on a device that has no port.
resource 'ALRT' (280, purgeable) {
    {0, 0, 110, 380}, 280,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (280, purgeable) {
    {
        {78, 296, 98, 366}, button { enabled, "OK" };
        {12, 20, 66, 366}, staticText { disabled, "Choose a port for this device first: its line settings belong to the port it uses." };
    }
};
