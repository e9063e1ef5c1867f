// Cursor of the look-up table editor over its curve: a cross, to add a control point there.
resource 'CURS' (140) {
    $"0000 0100 0100 0100 0100 0100 0100 7FFC 0100 0100 0100 0100 0100 0100 0000 0000",
    $"0380 0380 0380 0380 0380 0380 FFFE FFFE FFFE 0380 0380 0380 0380 0380 0380 0000",
    {7, 7}
};
