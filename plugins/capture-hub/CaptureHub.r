// The acquisition manager: its module descriptor, its own grabber list (the test grabber) and its texts. The
// module's resources are numbered from its resource base, 10900.

resource 'MDIR' (10900) {
    ostype 'PLG+', ostype 'VMGR', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 10900, word 10900
};
resource 'STR ' (10900) { "Capture Hub" };

// One grabber: number 0, named by 'STR ' 10901, no flags, maker 'QXTG', card 0.
resource 'FGRB' (10900) $"0000 0000 0000 0000 0001 0000 2A95 0000 0000 0000 5158 5447 0000 0000";
resource 'STR ' (10901) { "Test Grabber" };

resource 'STR#' (10901, "Capture texts", purgeable) {
    "Capture ";
    "";
    "";
    "";
    "";
    "";
    "";
    "The acquisition manager is switched off: another video plug-in is installed.";
};

resource 'STR#' (10904, "Registration log", purgeable) {
    "The video digitizer %1 could not be opened (error %2).";
    "The frame grabber %1 could not be registered (error %2): %3";
    "Registered the frame grabber %1.";
    "no further explanation is available";
};

resource 'STR#' (10920, "Control names", purgeable) {
    "Brightness"; "Contrast"; "Hue"; "Saturation"; "Sharpness"; "Exposure"; "Gain"; "Offset"; "Digital gain";
    "Levels"; "Black level"; "White level"; "Reference level"; "Red"; "Green"; "Blue"; "Binning"; "Binning x";
    "Binning y"; "Temperature"; "Zoom"; "White balance";
};

resource 'STR#' (10921, "More control names", purgeable) {
    "Gamma";
    "Readout speed";
};
