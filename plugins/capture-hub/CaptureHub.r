// The acquisition manager: its module descriptor (menus, windows, idle time every 30 ticks), its own grabber list
// (the test grabber) and its texts. The module's resources are numbered from its resource base, 10900.

resource 'MDIR' (10900) {
    ostype 'PLG+', ostype 'VMGR', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 10900, word 10900
};
resource 'STR ' (10900) { "Capture Hub" };

// One grabber: number 0, named by 'STR ' 10901, no flags, maker 'QXTG', card 0.
resource 'FGRB' (10900) $"0000 0000 0000 0000 0001 0000 2A95 0000 0000 0000 5158 5447 0000 0000";
resource 'STR ' (10901) { "Test Grabber" };

resource 'STR#' (10900, "Menu items", purgeable) {
    "Video Set-up…";
    "Time-lapse Capture…";
    "Z-stack Acquisition…";
    "Multi-channel Z-stack Acquisition…";
    "Multi-channel Time-lapse Acquisition…";
};

resource 'STR#' (10901, "Capture texts", purgeable) {
    "Capture ";
    "";
    "None";
    "";
    "Camera";
    "No controls";
    "No frame grabber";
    "The acquisition manager is switched off: another video plug-in is installed.";
    "Capturing with the frame grabber %1, input %2.";
    "";
    "No frame grabber is chosen for capturing.";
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

resource 'STR#' (10906, "Video states", purgeable) {
    "Exposure";
    "Binning";
    "Gain";
    "Offset";
    "Video colour table";
    "Video contrast";
    "Digital gain";
    "binning %1 x %2";
    "the live video's colour table";
    "the live video's contrast";
    "digital gain %1";
    "Gamma";
    "Black level";
    "White level";
};
