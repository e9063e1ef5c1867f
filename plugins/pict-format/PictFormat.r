// The pict-format plug-in: its module descriptor (signature 'PICT'; the files flag lets the application-starting
// message through, on which it registers its three file filters), the filters' names and the texts of its errors.
// The module's resources are numbered from its resource base, 23500.

resource 'MDIR' (23500) {
    ostype 'PLG+', ostype 'PICT', word 0, word 0,
    byte 0, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 23500, word 23500
};
resource 'STR ' (23500) { "PICT Format" };

resource 'STR#' (23500, "Filter names", purgeable) {
    "JPEG"; // 1: the JPEG filter
    "JPEG image"; // 2: its file type
    "PICS"; // 3: the PICS filter
    "PICS animation"; // 4: its file type
    "PICT"; // 5: the PICT filter
    "PICT picture"; // 6: its file type
};

resource 'STR#' (23501, "Error texts", purgeable) {
    "The picture is damaged or of a kind that cannot be drawn."; // 1: 1014
    "The file holds no picture of that number, or the document has more layers than a PICS file holds (500)."; // 2: 1015
    "The file's resource fork is full or damaged, so no more pictures can be added to it."; // 3: 8201
    "The JPEG file is damaged, cut short or of a kind that cannot be read."; // 4
};
