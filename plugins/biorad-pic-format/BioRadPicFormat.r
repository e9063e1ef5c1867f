// The biorad-pic-format plug-in: its module descriptor and texts. It takes part in opening files and has no menu
// of its own. The module's resources are numbered from its resource base, 22800.

resource 'MDIR' (22800) {
    ostype 'PLG+', ostype 'BRPC', word 0, word 0,
    byte 0, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 22800, word 22800
};
resource 'STR ' (22800) { "Bio-Rad PIC Format" };

resource 'STR#' (22800, "Texts", purgeable) {
    "Bio-Rad PIC"; // 1: the filter
    "Bio-Rad PIC image stack"; // 2: its file type
};

// Why a PIC file could not be read.
resource 'STR#' (22801, "Failures", purgeable) {
    "The PIC file's header gives a width, height or number of images below 1."; // 1
    "The PIC file is shorter than the images its header counts."; // 2
    "An image of the PIC file does not fit the layer made for it."; // 3
};
