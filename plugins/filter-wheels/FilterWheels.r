// The filter-wheel manager: its module descriptor (signature 'fwhl', a preference panel, no menus; the window flag lets the
// application-starting message through, on which the devices are invited to register; idle time for the devices'
// polling) and its texts. The module's resources are numbered from its resource base, 12700.

resource 'MDIR' (12700) {
    ostype 'PLG+', ostype 'fwhl', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 12700, word 12700
};
resource 'STR ' (12700) { "Filter Wheels" };

// Palette titles (1-3), the device count in the log (4-6), the kinds in the log (7-9), the name of a position
// (10), the log line of a device (11: %1 its kind, %2 its name), the saved filter states (12 a position or an
// opening, 13 an open shutter, 14 a closed one: %1 the device's name, %2 the value), a shutter that did not follow
// a capture (15 opening, 16 closing: %1 its name, %2 the error number) and damaged device settings (17).
resource 'STR#' (12700, "Filter wheel texts", purgeable) {
    "Filter Wheel";
    "Shutters";
    "Apertures";
    "No filter wheels, shutters or apertures are present.";
    "Filter wheels, shutters and apertures: ";
    " devices.";
    "filter wheel";
    "shutter";
    "aperture";
    "Position";
    "Found the %1 %2.";
    "%1 at %2";
    "%1 open";
    "%1 closed";
    "The shutter %1 could not be opened for the capture (error %2).";
    "The shutter %1 could not be closed after the capture (error %2).";
    "The stored filter device settings are damaged: only those before the damage were used.";
};

// The icon of the wheel positions in a layer's user data.
resource 'cicn' (12706) png "pictures/filter-wheel.png";

// The generic slots: two shutters, three filter wheels.
resource 'STR#' (12703, "Generic devices", purgeable) {
    "Generic Shutter 1";
    "Generic Shutter 2";
    "Generic Filter Wheel 1";
    "Generic Filter Wheel 2";
    "Generic Filter Wheel 3";
};

resource 'Estr' (12701, purgeable) { pstring "No filter device was named." };
resource 'Estr' (12702, purgeable) { pstring "There is no filter device with that number." };
resource 'Estr' (12703, purgeable) { pstring "The filter device is no longer present." };
resource 'Estr' (12704, purgeable) { pstring "A filter device was registered without a device." };

// The preference panel, in which each generic slot is given the real device it stands for: its descriptor (icon,
// record 'fwGA' 12700 of the five ids, items) and items, numbered from the panel's base item: the pop-ups of the two
// generic shutters are items 1 and 2, those of the three generic wheels items 3 to 5.
resource 'cicn' (12700) png "pictures/filter-wheel.png";
resource 'pDSC' (12700, "Filter Wheels") $"319C 319C 319C 0000 0000 6677 4741 0000 0000 0D46 696C 7465 7220 5768 6565 6C73 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'DITL' (12700, purgeable) {
    {
        {40, 160, 60, 340}, control { enabled, 12701 };                                              // 1
        {66, 160, 86, 340}, control { enabled, 12701 };                                              // 2
        {110, 160, 130, 340}, control { enabled, 12701 };                                            // 3
        {136, 160, 156, 340}, control { enabled, 12701 };                                            // 4
        {162, 160, 182, 340}, control { enabled, 12701 };                                            // 5
        {8, 10, 34, 340}, staticText { disabled, "The real devices that the generic shutters and filter wheels stand for:" }; // 6
        {42, 10, 58, 155}, staticText { disabled, "Generic Shutter 1:" };                           // 7
        {68, 10, 84, 155}, staticText { disabled, "Generic Shutter 2:" };                           // 8
        {112, 10, 128, 155}, staticText { disabled, "Generic Filter Wheel 1:" };                    // 9
        {138, 10, 154, 155}, staticText { disabled, "Generic Filter Wheel 2:" };                    // 10
        {164, 10, 180, 155}, staticText { disabled, "Generic Filter Wheel 3:" };                    // 11
    }
};

resource 'CNTL' (12701, "Device") { {0, 0, 20, 180}, 0, visible, 0, 12701, popupMenuProc, 0, "" };

// Items 1 and 2 of every device pop-up; the devices follow.
resource 'MENU' (12701, "Devices") {
    12701, textMenuProc, allEnabled, enabled, "Device",
    {
        "None", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
    }
};
