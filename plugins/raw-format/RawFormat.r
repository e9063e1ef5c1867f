// The raw-format plug-in: its module descriptor and texts. It takes part in opening and saving files and has no
// menu of its own. The module's resources are numbered from its resource base, 22700.

resource 'MDIR' (22700) {
    ostype 'PLG+', ostype 'RAWF', word 0, word 0,
    byte 0, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 22700, word 22700
};
resource 'STR ' (22700) { "Raw Format" };

resource 'STR#' (22700, "Texts", purgeable) {
    "Raw data"; // 1: the headerless raw filter
    "Raw image data"; // 2: its file type
    "Raw stack"; // 3: the raw-stack filter
    "Quorvex raw stack"; // 4: its file type
};

// Why a raw stack could not be read or written.
resource 'STR#' (22701, "Failures", purgeable) {
    "The file is not a raw stack of version 1, or it holds no images."; // 1
    "The raw stack is shorter than the images its header counts."; // 2
    "An image block of the raw stack does not start with its mark."; // 3
    "An image block of the raw stack is shorter than its own header."; // 4
    "An image of the raw stack is narrower or lower than 1 pixel, or wider or higher than 32767."; // 5
    "An image of the raw stack has a depth other than 1, 2, 4, 8, 9 to 16, 24 or 32 bits."; // 6
    "An image block of the raw stack holds fewer pixels than its image's size needs."; // 7
    "An image of the raw stack runs past the end of the file."; // 8
    "The layer has no image type that a raw stack can hold."; // 9
    "An image of the raw stack does not fit the layer made for it."; // 10
};
