// The texts of the layer tasks: setting layer information and user data, and moving and copying layers to
// another document.

resource 'STR#' (173, "Layer user data task", purgeable) {
    "Value to attach (an expression):";
    "Name of the item of user data:";
};

// Item 1 heads the set-up; items 2-7 label the six properties (lower-cased in the task's description).
resource 'STR#' (175, "Layer information task", purgeable) {
    "Set these properties of each selected layer:";
    "Name";
    "Opacity (%)";
    "Palette";
    "Layer type";
    "Time after base (s)";
    "Transparency";
};

resource 'STR#' (177, "Move layers task", purgeable) {
    "Move the selected layers of the target image window to another image window.";
    "A new image window";
    "The window";
    "The window named";
    "The first image window";
    "Bring the destination window to the front";
    "Layers of another size than the destination:";
    "Scale them to its size";
    "Keep their scale, centred or cut";
    "Fit them inside, keeping their proportions";
};

resource 'STR#' (178, "Copy layers task", purgeable) {
    "Copy the selected layers of the target image window to another image window.";
};

// The layer types in the order the task reads them: item 6 is the separator.
resource 'MENU' (702, "Layer type") {
    702, textMenuProc, allEnabled, enabled, "Layer Type",
    {
        "Image Layer", noIcon, noKey, noMark, plain;
        "Marker Layer", noIcon, noKey, noMark, plain;
        "Background Layer", noIcon, noKey, noMark, plain;
        "Flat Field Layer", noIcon, noKey, noMark, plain;
        "Overlay Layer", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Red Separation", noIcon, noKey, noMark, plain;
        "Green Separation", noIcon, noKey, noMark, plain;
        "Blue Separation", noIcon, noKey, noMark, plain;
        "Cyan Separation", noIcon, noKey, noMark, plain;
        "Magenta Separation", noIcon, noKey, noMark, plain;
        "Yellow Separation", noIcon, noKey, noMark, plain;
        "Black Separation", noIcon, noKey, noMark, plain;
        "Luma Separation", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (703, "Transparency") {
    703, textMenuProc, allEnabled, enabled, "Transparency",
    {
        "Opaque", noIcon, noKey, noMark, plain;
        "Transparent", noIcon, noKey, noMark, plain;
    }
};

resource 'Estr' (783, purgeable) { pstring "There is no image document to take the layers from or to." };
resource 'Estr' (1043, purgeable) { pstring "Only 8-bit and deep grey layers can be given a palette." };
resource 'Estr' (1044, purgeable) { pstring "No palette file has the name given." };
resource 'Estr' (1045, purgeable) { pstring "The image window to take the layers to could not be found." };
