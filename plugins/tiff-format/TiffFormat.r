// The tiff-format plug-in: its module descriptor (signature 'TIFF'; the files flag lets the application-starting
// message through, on which it registers its two file filters), the filters' names and the texts of its errors.
// The module's resources are numbered from its resource base, 21900.

resource 'MDIR' (21900) {
    ostype 'PLG+', ostype 'TIFF', word 0, word 0,
    byte 0, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 21900, word 21900
};
resource 'STR ' (21900) { "TIFF Format" };

resource 'STR#' (21900, "Filter names", purgeable) {
    "Publication TIFF"; // 1: the publication filter
    "TIFF"; // 2: the TIFF filter
};

resource 'STR#' (21901, "Error texts", purgeable) {
    "The TIFF file holds no image."; // 1: 1010
    "The TIFF file's samples per pixel and bits per sample do not fit together, or its samples cannot be read."; // 2: 1012
    "The TIFF file is damaged: an offset, size or count lies beyond its end."; // 3: 1014
    "The TIFF file is compressed or holds an image of a kind that cannot be read (only uncompressed grey, palette and RGB images can)."; // 4: 1015
    "The TIFF file gives no bits per sample."; // 5: 1016
    "The document is too large for a TIFF file, whose offsets reach 4 GB at most. Save it as a LIFF document to keep it whole."; // 6
};
