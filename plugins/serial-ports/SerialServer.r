// The serial server: its module descriptor (signature 'ssrv', a preference page, no menus; the window flag lets the
// application-starting message through, on which the devices are invited to register) and its texts. The module's
// resources are numbered from its resource base, 12500.

resource 'MDIR' (12500) {
    ostype 'PLG+', ostype 'ssrv', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 12500, word 12500
};
resource 'STR ' (12500) { "Serial Ports" };

// ^1 the device's name, ^2 the port's, ^3 its line settings.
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
