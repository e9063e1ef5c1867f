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
    "Image, not saved";                        // 11
    "Raw image";                               // 12
    "";                                        // 13
    "Image stack";                             // 14
    "Montage";                                 // 15
};

// The pieces of the size question's message, joined without separators.
resource 'STR#' (158, "Size question", purgeable) {
    "\"";                                                             // 1
    " holds ";                                                        // 2
    " sizes of images, up to ";                                       // 3
    " by ";                                                           // 4
    " pixels. How should they be placed?";                            // 5
    "The ";                                                           // 6
    " files hold ";                                                   // 7
    "images that may differ in size. How should they be placed?";     // 8
    " sizes of images. How should they be placed?";                   // 9
};

// How an image whose size differs from its document's is placed.
resource 'DLOG' (405, "Image size") {
    {80, 100, 290, 520}, movableDBoxProc, invisible, noGoAway, 0, 405, "Image Size", noAutoCenter
};

resource 'DITL' (405) {
    {
        {176, 330, 196, 400}, button { enabled, "OK" };                                   // 1
        {176, 250, 196, 320}, button { enabled, "Cancel" };                               // 2
        {12, 20, 60, 400}, staticText { disabled, "" };                                   // 3
        {66, 20, 82, 400}, staticText { disabled, "Place each image:" };                  // 4
        {86, 30, 104, 400}, radioButton { enabled, "Keep its size, centred" };            // 5
        {106, 30, 124, 400}, radioButton { enabled, "Stretch it over the document" };     // 6
        {126, 30, 144, 400}, radioButton { enabled, "Ask for each file" };                // 7
        {148, 20, 149, 400}, userItem { disabled };                                       // 8
        {150, 20, 151, 20}, userItem { disabled };                                        // 9
        {152, 30, 170, 240}, checkBox { enabled, "Scale to fit, keeping proportions" };  // 10
    }
};

// The custom areas of the Save dialogs: Options (the chosen format's) or Naming Options.
resource 'DITL' (2020, purgeable) {
    {
        {10, 0, 30, 100}, button { enabled, "Options…" };
    }
};

resource 'DITL' (2021, purgeable) {
    {
        {10, 0, 30, 140}, button { enabled, "Naming Options…" };
    }
};

// What the file layer's own failures say in the error alert.
resource 'Estr' (1006, purgeable) { pstring "The document could not be opened." };
resource 'Estr' (1007, purgeable) { pstring "The file could not be opened for reading." };
resource 'Estr' (1008, purgeable) { pstring "No file format known to this program opens the file." };
resource 'Estr' (1009, purgeable) { pstring "The document could not be saved: there is no file format to write or nothing to save." };

// Why a document could not be saved as a LIFF document, told in the error alert.
resource 'STR#' (162, "LIFF failures", purgeable) {
    "The document could not be saved as a LIFF document: a layer's number is above 32767, the highest a LIFF file can hold."; // 1
    "The document could not be saved as a LIFF document: it has no image to save."; // 2
    "The document could not be saved as a LIFF document: it has more layers, or numbers them higher, than the 32767 a LIFF file can hold."; // 3
};

// Why a document could not be saved, told in the error alert.
resource 'STR#' (167, "Save failures", purgeable) {
    "The document could not be saved into its file: the file's format cannot hold it. Save it under a new name with Save As."; // 1
    "The document could not be saved: the file as written could not be read back, so the file as it was is kept."; // 2
};

// A file holding more images than a document takes: ^0 its name, ^1 how many it holds, ^2 how many a document takes.
resource 'ALRT' (8203, purgeable) {
    {0, 0, 120, 428}, 8203,
    { OK, visible, silent; OK, visible, silent; OK, visible, silent; OK, visible, silent },
    alertPositionMainScreen
};

resource 'DITL' (8203, purgeable) {
    {
        {88, 346, 108, 416}, button { enabled, "Open" };
        {88, 264, 108, 334}, button { enabled, "Cancel" };
        {12, 68, 80, 416}, staticText { disabled, "The file \"^0\" holds ^1 images, more than the ^2 a document can "
            "take. Open only its first ^2 images?" };
    }
};

// After reading a LIFF document: parts of the file that no installed plug-in reads are kept as they are.
resource 'ALRT' (8202, purgeable) {
    {0, 0, 110, 428}, 8202,
    { OK, visible, silent; OK, visible, silent; OK, visible, silent; OK, visible, silent },
    alertPositionMainScreen
};

resource 'DITL' (8202, purgeable) {
    {
        {78, 346, 98, 416}, button { enabled, "OK" };
        {12, 68, 70, 416}, staticText { disabled, "Some parts of this document belong to plug-ins that are not "
            "installed. They are kept unchanged and saved with the document." };
    }
};
