// The image-size dialog: width and height in pixels (items 4 and 6).
resource 'DLOG' (525, "Image size") {
    {100, 120, 230, 440}, movableDBoxProc, invisible, noGoAway, 0, 525, "Image Size", alertPositionMainScreen
};

resource 'DITL' (525) {
    {
        {96, 230, 116, 300}, button { enabled, "OK" };              // 1
        {96, 150, 116, 220}, button { enabled, "Cancel" };          // 2
        {12, 20, 28, 300}, staticText { disabled, "Size of the image in pixels:" }; // 3
        {40, 90, 56, 160}, editText { enabled, "" };               // 4
        {40, 20, 56, 85}, staticText { disabled, "Width:" };        // 5
        {64, 90, 80, 160}, editText { enabled, "" };               // 6
        {64, 20, 80, 85}, staticText { disabled, "Height:" };       // 7
    }
};
