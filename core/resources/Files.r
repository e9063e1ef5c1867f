// The texts of the file layer: format names, progress titles and messages, and the pieces of its session-log lines.
resource 'STR#' (157, "Files", purgeable) {
    "Image";                                   // 1
    "Images";                                  // 2
    "LIFF document";                           // 3
    "Open";                                    // 4
    "Save";                                    // 5
    "Save As";                                 // 6
    "Export";                                  // 7
    "Saving";                                  // 8
    "Opening";                                 // 9
    "Saving files";                            // 10
    "Opening files";                           // 11
    "Saving ";                                 // 12
    "Opening ";                                // 13
    "Layer ";                                  // 14
    "The file \"";                             // 15
    "\": ";                                    // 16
    "File filters";                            // 17
    "File filters: ";                          // 18
    "Image files";                             // 19
    "LIFF document (version 3)";               // 20
    "LIFF document (version 4)";               // 21
};

// What went wrong with an image file, by the code the file layer reports.
resource 'STR#' (159, "File errors", purgeable) {
    "the file holds no image.";                             // 1
    "the file could not be opened.";                        // 2
    "the file could not be written.";                       // 3
    "the file's format is not known.";                      // 4
    "the images could not be loaded from the file.";        // 5
    "no layer was written.";                                // 6
    "the file's header or index is unreadable.";            // 7
    "an image is unreadable.";                              // 8
    "the file is damaged.";                                 // 9
    "some images of the file are unreadable.";              // 10
};

// What the built-in file types are called, by the index FileTypeToIndex gives.
resource 'STR#' (135, "File types", purgeable) {
    "PICT picture";                            // 1
    "JPEG image";                              // 2
    "JFIF image";                              // 3
    "GIF image";                               // 4
    "TIFF image";                              // 5
    "MacPaint picture";                        // 6
    "";                                        // 7
    "LIFF document";                           // 8
    "";                                        // 9
    "";                                        // 10
    "";                                        // 11
    "Raw image";                               // 12
    "";                                        // 13
    "Image stack";                             // 14
    "Montage";                                 // 15
};
