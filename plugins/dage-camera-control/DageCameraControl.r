// The Dage camera control: its module descriptor (signature 'DAGE', no menus; the window flag lets the
// application-starting message through, on which the palette and the device are made; idle time for the presence
// check) and its texts. The module's resources are numbered from its resource base, 16100.

resource 'MDIR' (16100) {
    ostype 'PLG+', ostype 'DAGE', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 1, byte 0, byte 0, byte 0,
    long 60, long 0, word 0, word 0, word 16100, word 16100
};
resource 'STR ' (16100) { "Dage Camera Control" };

// The device's name on the serial page.
resource 'STR#' (16100, "Device texts", purgeable) {
    "Dage Camera";
};

// The palette's label (1), the start-up lines of the session log (2 started, 3 not answering), the palette's
// title (5) and the warning for replies that make no sense (6; ^1 the command and what came back).
resource 'STR#' (16101, "Palette texts", purgeable) {
    "Exposure time:";
    "The Dage camera controller answered and is set up.";
    "The Dage camera controller did not answer: its palette shows when it does.";
    "";
    "Dage";
    "The Dage camera line answers with replies that make no sense <^1>: it is not taken for a working camera.";
};

resource 'cicn' (16100) png "pictures/dage-palette.png";
resource 'cicn' (16120) png "pictures/dage-camera.png";
