// The image window's tool bar, the CLUT tool's and the data bar's menus and the names of layer types.

// Fourteen 32 × 39 buttons in two columns: the selection tools and the magic wand, hand, zoom (with the zoom menu
// 136), the three measuring tools, the CLUT tool (menu 142), the layer menu (215) and the layer above and below.
resource 'TLST' (128, "Image tools") {
    rect {0, 0, 39, 32}, word 2, word 2, word 0, fill 4, word 0, word 7, word 2,
    word 0xDDDD, word 0xDDDD, word 0xDDDD, word 0xAAAA, word 0xAAAA, word 0xAAAA,
    pstring[63] "Image tools",
    word 14,
    byte 1, byte 0, word 10240, word 10240, word 0, byte 1, byte 0;
    byte 1, byte 0, word 10241, word 10241, word 0, byte 1, byte 0;
    byte 1, byte 0, word 10242, word 10242, word 0, byte 1, byte 0;
    byte 1, byte 0, word 10243, word 10243, word 0, byte 1, byte 0;
    byte 1, byte 0, word 10244, word 10244, word 0, byte 1, byte 0;
    byte 1, byte 0, word 10250, word 10250, word 0, byte 1, byte 0;
    byte 1, byte 0, word 10251, word 10251, word 136, byte 1, byte 0;
    byte 1, byte 0, word 10255, word 10255, word 0, byte 1, byte 0;
    byte 1, byte 0, word 10256, word 10256, word 0, byte 1, byte 0;
    byte 1, byte 0, word 10257, word 10257, word 0, byte 1, byte 0;
    byte 2, byte 1, word 10270, word 10270, word 142, byte 1, byte 0;
    byte 2, byte 0, word 10271, word 10271, word 215, byte 1, byte 0;
    byte 0, byte 0, word 20481, word 20481, word 0, byte 1, byte 0;
    byte 0, byte 0, word 20482, word 20482, word 0, byte 1, byte 0
};

// The CLUT tool's colour tables; the palette files follow the last separator.
resource 'MENU' (142, "Colour tables") {
    142, textMenuProc, allEnabled, enabled, "Colour tables",
    {
        "Grey Scale", noIcon, "", noMark, plain;
        "Standard Colours", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Custom", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
    }
};

// The data bar's kinds of information, in the order of their numbers.
resource 'MENU' (401, "Data bar") {
    401, textMenuProc, allEnabled, enabled, "Show",
    {
        "Image Size", noIcon, "", noMark, plain;
        "File Type", noIcon, "", noMark, plain;
        "Zoom", noIcon, "", noMark, plain;
        "Memory", noIcon, "", noMark, plain;
        "Current Layer", noIcon, "", noMark, plain;
        "Time Stamp", noIcon, "", noMark, plain;
    }
};

// How the data bar describes a layer's type.
resource 'STR#' (145, "Layer types", purgeable) {
    "1-bit";                   // 1
    "4 greys";                 // 2
    "16 greys";                // 3
    "16 colours";              // 4
    "256 greys";               // 5
    "256 colours";             // 6
    "thousands of colours";    // 7
    "millions of colours";     // 8
    "-bit grey";               // 9
    "9-bit grey";              // 10
    "10-bit grey";             // 11
    "11-bit grey";             // 12
    "12-bit grey";             // 13
    "13-bit grey";             // 14
    "14-bit grey";             // 15
    "16-bit grey";             // 16
};
