// The image-effects plug-in: its module descriptor, the texts of its four commands in the host's menu 400, its undo
// step and its progress. The module's resources are numbered from its resource base, 21200.

resource 'MDIR' (21200) {
    ostype 'PLG+', ostype 'IEFX', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 21200, word 21200
};
resource 'STR ' (21200) { "Image Effects" };

resource 'STR#' (21200, "Menu items", purgeable) {
    "-"; // 1
    "Flip Horizontally"; // 2
    "Flip Vertically"; // 3
    "Turn Selection Clockwise"; // 4
    "Turn Selection Anticlockwise"; // 5
    "Flip Selected Layers Horizontally"; // 6
    "Flip Selected Layers Vertically"; // 7
};

resource 'STR#' (21201, "Undo names", purgeable) {
    "";
    "Flip";
};

// The progress of flipping many layers: its title, then its message ("%1": the layer's name).
resource 'STR#' (21202, "Progress", purgeable) {
    "Flipping Layers";
    "Flipping %1";
};
