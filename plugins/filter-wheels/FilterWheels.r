// The filter-wheel manager: its module descriptor (signature 'fwhl', no menus; the window flag lets the
// application-starting message through, on which the devices are invited to register; idle time for the devices'
// polling) and its texts. The module's resources are numbered from its resource base, 12700.

resource 'MDIR' (12700) {
    ostype 'PLG+', ostype 'fwhl', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 12700, word 12700
};
resource 'STR ' (12700) { "Filter Wheels" };

// Palette titles (1-3), the device count in the log (4-6), the kinds in the log (7-9), the name of a position
// (10), the log line of a device (11: %1 its kind, %2 its name), the saved filter states (12-14) and a shutter
// that did not follow a capture (15 opening, 16 closing: %1 its name, %2 the error number).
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
    "";
    "";
    "";
    "The shutter %1 could not be opened for the capture (error %2).";
    "The shutter %1 could not be closed after the capture (error %2).";
};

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
