// The TTL and analogue port tasks: the module descriptor (the window flag lets the application-starting message,
// which finds the controller's device, through), the gain menu of the analogue input task and the set-up
// panels (the runner shows panel 11950 + n for task 11900 + n). The module's resources start at 11900.

resource 'MDIR' (11900) {
    ostype 'PLG+', ostype 'TTLt', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 11900, word 11900
};
resource 'STR ' (11900) { "TTL Tasks" };

resource 'MENU' (11907, "Gains") {
    11907, textMenuProc, allEnabled, enabled, "",
    {
        "1", noIcon, noKey, noMark, plain;
        "2", noIcon, noKey, noMark, plain;
        "5", noIcon, noKey, noMark, plain;
        "10", noIcon, noKey, noMark, plain;
        "20", noIcon, noKey, noMark, plain;
        "50", noIcon, noKey, noMark, plain;
        "100", noIcon, noKey, noMark, plain;
    }
};

resource 'Estr' (11901, purgeable) { pstring "No TTL and analogue I/O device was found: the controller is not available." };
resource 'Estr' (11902, purgeable) { pstring "The analogue output voltage must be from 0 to 10 volts." };
resource 'Estr' (11903, purgeable) { pstring "The controller is not connected." };

// Set ports: bits 0-7 of ports B, C and D (1-24), "don't change" for each (31-33) and the ports' frames (34-36).
resource 'DITL' (11951, "Set ports") {
    {
        {30, 20, 46, 44}, checkBox { enabled, "0" }; {30, 50, 46, 74}, checkBox { enabled, "1" };
        {30, 80, 46, 104}, checkBox { enabled, "2" }; {30, 110, 46, 134}, checkBox { enabled, "3" };
        {30, 140, 46, 164}, checkBox { enabled, "4" }; {30, 170, 46, 194}, checkBox { enabled, "5" };
        {30, 200, 46, 224}, checkBox { enabled, "6" }; {30, 230, 46, 254}, checkBox { enabled, "7" };
        {90, 20, 106, 44}, checkBox { enabled, "0" }; {90, 50, 106, 74}, checkBox { enabled, "1" };
        {90, 80, 106, 104}, checkBox { enabled, "2" }; {90, 110, 106, 134}, checkBox { enabled, "3" };
        {90, 140, 106, 164}, checkBox { enabled, "4" }; {90, 170, 106, 194}, checkBox { enabled, "5" };
        {90, 200, 106, 224}, checkBox { enabled, "6" }; {90, 230, 106, 254}, checkBox { enabled, "7" };
        {150, 20, 166, 44}, checkBox { enabled, "0" }; {150, 50, 166, 74}, checkBox { enabled, "1" };
        {150, 80, 166, 104}, checkBox { enabled, "2" }; {150, 110, 166, 134}, checkBox { enabled, "3" };
        {150, 140, 166, 164}, checkBox { enabled, "4" }; {150, 170, 166, 194}, checkBox { enabled, "5" };
        {150, 200, 166, 224}, checkBox { enabled, "6" }; {150, 230, 166, 254}, checkBox { enabled, "7" };
        {10, 20, 26, 100}, staticText { disabled, "Port B" }; // 25
        {70, 20, 86, 100}, staticText { disabled, "Port C" }; // 26
        {130, 20, 146, 100}, staticText { disabled, "Port D" }; // 27
        {0, 0, 0, 0}, staticText { disabled, "" }; // 28
        {0, 0, 0, 0}, staticText { disabled, "" }; // 29
        {0, 0, 0, 0}, staticText { disabled, "" }; // 30
        {50, 20, 66, 250}, checkBox { enabled, "Don't change port B" }; // 31
        {110, 20, 126, 250}, checkBox { enabled, "Don't change port C" }; // 32
        {170, 20, 186, 250}, checkBox { enabled, "Don't change port D" }; // 33
        {18, 10, 70, 270}, userItem { disabled }; // 34
        {78, 10, 130, 270}, userItem { disabled }; // 35
        {138, 10, 190, 270}, userItem { disabled }; // 36
    }
};

resource 'DITL' (11952, "Read ports") {
    {
        {0, 0, 0, 0}, staticText { disabled, "" }; // 1
        {0, 0, 0, 0}, staticText { disabled, "" }; // 2
        {0, 0, 0, 0}, staticText { disabled, "" }; // 3
        {10, 10, 26, 200}, checkBox { enabled, "Read port B" }; // 4
        {30, 10, 46, 200}, checkBox { enabled, "Read port C" }; // 5
        {50, 10, 66, 200}, checkBox { enabled, "Read port D" }; // 6
    }
};

resource 'DITL' (11953, "Ports from variables") {
    {
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" };
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" };
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" };
        {0, 0, 0, 0}, staticText { disabled, "" }; // 7
        {10, 10, 26, 220}, checkBox { enabled, "Don't change port B" }; // 8
        {30, 10, 46, 220}, checkBox { enabled, "Don't change port C" }; // 9
        {50, 10, 66, 220}, checkBox { enabled, "Don't change port D" }; // 10
    }
};

resource 'DITL' (11955, "Directions") {
    {
        {10, 10, 26, 200}, checkBox { enabled, "Port B is an input" }; // 1
        {30, 10, 46, 200}, checkBox { enabled, "Port C is an input" }; // 2
        {50, 10, 66, 200}, checkBox { enabled, "Port D is an input" }; // 3
    }
};

// Analogue inputs: the channels' check boxes (1-8) and their gain pop-ups (25-32).
resource 'DITL' (11957, "Analogue inputs") {
    {
        {10, 10, 26, 120}, checkBox { enabled, "Channel 1" }; {34, 10, 50, 120}, checkBox { enabled, "Channel 2" };
        {58, 10, 74, 120}, checkBox { enabled, "Channel 3" }; {82, 10, 98, 120}, checkBox { enabled, "Channel 4" };
        {106, 10, 122, 120}, checkBox { enabled, "Channel 5" }; {130, 10, 146, 120}, checkBox { enabled, "Channel 6" };
        {154, 10, 170, 120}, checkBox { enabled, "Channel 7" }; {178, 10, 194, 120}, checkBox { enabled, "Channel 8" };
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" }; // 9, 10
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" }; // 11, 12
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" }; // 13, 14
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" }; // 15, 16
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" }; // 17, 18
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" }; // 19, 20
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" }; // 21, 22
        {0, 0, 0, 0}, staticText { disabled, "" }; {0, 0, 0, 0}, staticText { disabled, "" }; // 23, 24
        {8, 130, 28, 230}, control { enabled, 11957 }; {32, 130, 52, 230}, control { enabled, 11957 };
        {56, 130, 76, 230}, control { enabled, 11957 }; {80, 130, 100, 230}, control { enabled, 11957 };
        {104, 130, 124, 230}, control { enabled, 11957 }; {128, 130, 148, 230}, control { enabled, 11957 };
        {152, 130, 172, 230}, control { enabled, 11957 }; {176, 130, 196, 230}, control { enabled, 11957 };
    }
};
resource 'CNTL' (11957) { {0, 0, 20, 100}, 1, visible, 0, 11907, popupMenuProc, 0, "" };
