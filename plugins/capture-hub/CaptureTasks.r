// The menus of the acquisition manager's automation tasks: the target depth of a captured layer (gRB + 10), the
// camera status a task waits on (gRB + 11), and the target depth of several layers (gRB + 12: gRB + 10 without its
// first item).

resource 'MENU' (10910, "Target depth") {
    10910, textMenuProc, allEnabled, enabled, "Target depth",
    {
        "Default Depth", noIcon, noKey, noMark, plain;
        "Fastest Depth", noIcon, noKey, noMark, plain;
        "Best Depth", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "1 Bit", noIcon, noKey, noMark, plain;
        "2 Bit Grey", noIcon, noKey, noMark, plain;
        "4 Bit Grey", noIcon, noKey, noMark, plain;
        "4 Bit Colour", noIcon, noKey, noMark, plain;
        "8 Bit Grey", noIcon, noKey, noMark, plain;
        "8 Bit Colour", noIcon, noKey, noMark, plain;
        "16 Bit Colour", noIcon, noKey, noMark, plain;
        "32 Bit Colour", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "16 Bit Grey", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (10911, "Camera status") {
    10911, textMenuProc, allEnabled, enabled, "Camera status",
    {
        "Idle", noIcon, noKey, noMark, plain;
        "Exposing", noIcon, noKey, noMark, plain;
        "Reading Out", noIcon, noKey, noMark, plain;
        "Busy", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (10912, "Target depth of several layers") {
    10912, textMenuProc, allEnabled, enabled, "Target depth",
    {
        "Fastest Depth", noIcon, noKey, noMark, plain;
        "Best Depth", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "1 Bit", noIcon, noKey, noMark, plain;
        "2 Bit Grey", noIcon, noKey, noMark, plain;
        "4 Bit Grey", noIcon, noKey, noMark, plain;
        "4 Bit Colour", noIcon, noKey, noMark, plain;
        "8 Bit Grey", noIcon, noKey, noMark, plain;
        "8 Bit Colour", noIcon, noKey, noMark, plain;
        "16 Bit Colour", noIcon, noKey, noMark, plain;
        "32 Bit Colour", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "16 Bit Grey", noIcon, noKey, noMark, plain;
    }
};
