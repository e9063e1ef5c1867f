// The camera control panes: the exposure pane's face and automatic exposure icons, its scale menu and its time
// dialog. The arrows of value fields (icons 352-354) are the framework's arrows beside numbers.

resource 'cicn' (406, "Slider face") png "video-face-406.png";
resource 'cicn' (407, "Slider face, pressed") png "video-face-407.png";
resource 'cicn' (408, "Time face") png "video-face-408.png";
resource 'cicn' (409, "Time face, pressed") png "video-face-409.png";

resource 'cicn' (410, "Automatic exposure") png "video-auto-410.png";
resource 'cicn' (411, "Automatic exposure, pressed") png "video-auto-411.png";
resource 'cicn' (412, "Automatic exposure") png "video-auto-412.png";
resource 'cicn' (413, "Automatic exposure, pressed") png "video-auto-413.png";

resource 'MENU' (402, "Exposure scale") {
    402, textMenuProc, allEnabled, enabled, "Scale",
    {
        "100 ms", noIcon, noKey, noMark, plain;
        "1 s", noIcon, noKey, noMark, plain;
        "10 s", noIcon, noKey, noMark, plain;
        "1 min", noIcon, noKey, noMark, plain;
        "1 h", noIcon, noKey, noMark, plain;
    }
};

resource 'DLOG' (546, "Exposure time") {
    {0, 0, 120, 300}, movableDBoxProc, invisible, noGoAway, 0, 546, "Exposure Time", alertPositionParentWindow
};

resource 'DITL' (546) {
    {
        {85, 210, 105, 280}, button { enabled, "OK#100" };
        {85, 130, 105, 200}, button { enabled, "Cancel#101" };
        {20, 20, 36, 280}, staticText { disabled, "Hours : minutes : seconds . milliseconds" };
        {50, 20, 66, 60}, editText { enabled, "" };
        {50, 80, 66, 110}, editText { enabled, "" };
        {50, 130, 66, 160}, editText { enabled, "" };
        {50, 180, 66, 220}, editText { enabled, "" };
    }
};
