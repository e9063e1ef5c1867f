// The movie-format plug-in: its module descriptor (signature 'MooV'; the files flag lets the application-starting
// message through, on which it registers its file filter), the filter's name, the frames' names and the texts of
// its errors. The module's resources are numbered from its resource base, 23600.

resource 'MDIR' (23600) {
    ostype 'PLG+', ostype 'MooV', word 0, word 0,
    byte 0, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 23600, word 23600
};
resource 'STR ' (23600) { "QuickTime Movie Format" };

resource 'STR#' (23600, "Names", purgeable) {
    "QuickTime Movie"; // 1: the filter and its file type
    "Frame "; // 2: the frames' layers, followed by their numbers
};

resource 'STR#' (23601, "Error texts", purgeable) {
    "The movie has no video track."; // 1: 23600
    "The movie's frame size or time scale cannot be used."; // 2: 23601
};
