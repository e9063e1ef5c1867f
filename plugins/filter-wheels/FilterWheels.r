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
// a capture (15 opening, 16 closing: %1 its name, %2 the error number), damaged device settings (17) and what
// renaming a wheel's position names (18).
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
    "filter in this position";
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

resource 'Estr' (12706, purgeable) { pstring "That device is not of the kind this palette shows." };

// ---- The palettes ------------------------------------------------------------------------------------------------

// Palette icons: a wheel's palette (12700, above), the apertures' (12712) and the shutters' (12713).
resource 'cicn' (12712) png "pictures/apertures-palette.png";
resource 'cicn' (12713) png "pictures/shutters-palette.png";
// The selector at a wheel's present position, the mark of a shutter that follows capture, and the glyphs of a
// wavelength or neutral-density filter without a colour of its own (12703) and of an ultraviolet one (12704).
resource 'cicn' (12701) png "pictures/selector.png";
resource 'cicn' (12705) png "pictures/follows-capture.png";
resource 'cicn' (12703) png "pictures/filter-light.png";
resource 'cicn' (12704) png "pictures/filter-ultraviolet.png";

// The menu bars: a wheel's palette (12700) and the shutter and aperture palettes (12701).
resource 'MBAR' (12700, "Wheel palette") { 12710 };
resource 'MBAR' (12701, "Device palettes") { 12706 };

resource 'MENU' (12710, "Filters") {
    12710, textMenuProc, allEnabled, enabled, "Filters",
    {
        "Edit Filter Set…#12700", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Copy Filter Information#12704", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (12706, "Devices") {
    12706, textMenuProc, allEnabled, enabled, "Devices",
    {
        "Sort by User Name#12701", noIcon, noKey, noMark, plain;
        "Sort by Name#12702", noIcon, noKey, noMark, plain;
        "Sort by ID#12703", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Edit Filter Set…#12700", noIcon, noKey, noMark, plain;
    }
};

// The filters of the global set, offered by a wheel position's pop-up icon (filled when it pops up).
resource 'MENU' (12702, "Filter set") {
    12702, textMenuProc, allEnabled, enabled, "Filters",
    {
    }
};

// A shutter's pop-up icon: whether it opens for each capture.
resource 'MENU' (12707, "Capture") {
    12707, textMenuProc, allEnabled, enabled, "Capture",
    {
        "Open During Capture", noIcon, noKey, noMark, plain;
    }
};

// The prompts of the renaming dialog are the kind words 8-9 of 'STR#' 12700 for devices, its item 18 for a
// wheel position's filter. The descriptions of filters that
// Copy Filter Information puts on the clipboard: line heads (1-6) and the kinds (7 wavelength, 8 neutral
// density, 9 other, 10 unspecified).
resource 'STR#' (12702, "Filter information", purgeable) {
    "Filter: ";
    "Kind: ";
    "Wavelength: ";
    "Transmission: ";
    "Position: ";
    "Device: ";
    "wavelength filter";
    "neutral density filter";
    "other";
    "unspecified";
};

// Renaming a filter or a device: the name (3) in a frame (5).
resource 'DLOG' (12701, "Rename") {
    {0, 0, 96, 300}, movableDBoxProc, invisible, noGoAway, 0, 12701, "Rename", alertPositionParentWindow
};

resource 'DITL' (12701, purgeable) {
    {
        {64, 210, 84, 285}, button { enabled, "OK" };                     // 1
        {64, 125, 84, 200}, button { enabled, "Cancel" };                 // 2
        {34, 18, 50, 282}, editText { enabled, "" };                      // 3
        {10, 15, 26, 285}, staticText { disabled, "New name of the ^0:" }; // 4
        {31, 15, 53, 285}, userItem { disabled };                         // 5
    }
};

// ---- The filter-set editor ---------------------------------------------------------------------------------------

// The list's scroll pane (vertical bar only) and the list: compact rows of 27 pixels, one row at a time. The
// list's item lies inside the scroll pane's, so that the dialog makes it in the scroll pane.
resource 'Rtpl' (12710) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0010 001B 0000 0000 0000 0001 0000";
resource 'Rtpl' (12711) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000"
    $"0000 001B 0001 00DC 0000 0001 0000 0000 0001 0000 0000 0000 0000 0000 0000";

resource 'DLOG' (12700, "Filter set") {
    {0, 0, 330, 470}, movableDBoxProc, invisible, noGoAway, 0, 12710, "Filter Set", alertPositionParentWindow
};

resource 'DITL' (12710) {
    {
        {295, 380, 315, 455}, button { enabled, "OK#100" };                            // 1
        {295, 295, 315, 370}, button { enabled, "Cancel#101" };                        // 2
        {30, 15, 280, 240}, staticText { enabled, "@$CBetterScrollPane$Rtpl$12710" };  // 3
        {10, 15, 26, 240}, staticText { disabled, "Filters:" };                       // 4
        {295, 100, 315, 180}, button { enabled, "Delete#12708" };                      // 5
        {40, 320, 56, 455}, editText { enabled, "" };                              // 6: name
        {100, 255, 118, 455}, radioButton { enabled, "Wavelength filter#12709" };      // 7
        {122, 255, 140, 455}, radioButton { enabled, "Neutral density filter#12710" }; // 8
        {144, 255, 162, 455}, radioButton { enabled, "Other#12711" };                  // 9
        {185, 375, 201, 455}, editText { enabled, "" };                                // 10: nm
        {215, 375, 231, 455}, editText { enabled, "" };                                // 11: per cent
        {295, 15, 315, 95}, button { enabled, "Add#12707" };                           // 12
        {40, 255, 56, 315}, staticText { disabled, "Name:" };                          // 13
        {78, 255, 94, 455}, staticText { disabled, "Kind:" };                          // 14
        {31, 16, 279, 223}, staticText { enabled, "@$CFilterwheelArrayPane$Rtpl$12711" }; // 15
        {185, 255, 201, 370}, staticText { disabled, "Wavelength (nm):" };             // 16
        {215, 255, 231, 370}, staticText { disabled, "Transmission (%):" };            // 17
    }
};
