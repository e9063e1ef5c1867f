// The layer naming dialog: the name, and Previous and Next to go on to the unlocked layer above or below.
resource 'DLOG' (8950, "Layer name") {
    {80, 100, 200, 460}, movableDBoxProc, invisible, noGoAway, 0, 8950, "Layer Name", noAutoCenter
};

resource 'DITL' (8950) {
    {
        {88, 280, 108, 350}, button { enabled, "OK#100" };            // 1
        {88, 200, 108, 270}, button { enabled, "Cancel#101" };        // 2
        {40, 20, 56, 340}, editText { enabled, "" };              // 3
        {14, 20, 30, 340}, staticText { disabled, "Name of the layer:" }; // 4
        {88, 10, 108, 90}, button { enabled, "Previous" };        // 5
        {88, 100, 108, 180}, button { enabled, "Next" };          // 6
    }
};
