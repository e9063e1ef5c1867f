// The Nikon stands: the module descriptor (signature 'NIKN', a preference panel, no menus; the window flag lets
// the application-starting messages through; idle time for the status checkers) and the texts of its devices.
// The module's resources are numbered from its resource base, 19700.

resource 'MDIR' (19700) {
    ostype 'PLG+', ostype 'NIKN', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 19700, word 19700
};
resource 'STR ' (19700) { "Nikon Stands" };

// The devices' names: the E1000's epi shutter (3), macro slider (4), filter blocks (5), Z drive (6) and condenser
// (7); the stands' lines on the serial page, which also begin their stand objects' names (8 E1000, 9 TE2000).
resource 'STR#' (19700, "Device names", purgeable) {
    "Nikon Stands";
    "Nikon";
    "Nikon E1000 Epi Shutter";
    "Nikon E1000 Macro Slider";
    "Nikon E1000 Filter Blocks";
    "Nikon E1000 z-drive";
    "Nikon E1000 Condenser";
    "Nikon E1000";
    "Nikon TE2000";
};

// The stands' models in the session log: not an E1000 (1), the E1000 (2), the E1000M (3), the TE2000 (4, followed
// by "E").
resource 'STR#' (19701, "Models", purgeable) {
    "Nikon stand";
    "Nikon E1000";
    "Nikon E1000M";
    "Nikon TE2000";
};

// The E1000's apertures by index.
resource 'STR#' (19702, "Aperture names", purgeable) {
    "Nikon E1000 A Aperture";
    "Nikon E1000 F Aperture";
    "Nikon E1000 N Aperture";
};

// The session log: the prefix of a device that could not be set up (1); a stand's firmware (2: %1 the model, %2
// the version) or its absence (3); a part's probe answered with a reply of another form (4: %1 the part's name, %2
// the read command).
resource 'STR#' (19703, "Log texts", purgeable) {
    "A Nikon device could not be set up: ";
    "The %1 stand has firmware %2.";
    "The Nikon stand reported no firmware version.";
    "The reply to %2 was not understood: the %1 is left out.";
};

// The TE2000's light paths, by the stand's number.
resource 'STR#' (19704, "Light paths", purgeable) {
    "Eyepieces";
    "Left port";
    "Right port";
    "Front port";
    "Bottom port";
};

// The TE2000's parts: analyzer (1), epi shutter (2), optical path prism (3), filter block (4), excitation filter
// (5), barrier filter (6), condenser (7), Uniblitz shutter (8, followed by a space and its number).
resource 'STR#' (19705, "TE2000 part names", purgeable) {
    "Nikon TE2000 Analyzer";
    "Nikon TE2000 Epi Shutter";
    "Nikon TE2000 Optical Path Prism";
    "Nikon TE2000 Filter Block";
    "Nikon TE2000 Excitation Filter";
    "Nikon TE2000 Barrier Filter";
    "Nikon TE2000 Condenser";
    "Nikon TE2000 Uniblitz Shutter";
};

// A move the stand refused, by the stand's error number (9 also for any number beyond), and a focus target
// beyond the drive's travel.
resource 'Estr' (19701, purgeable) { pstring "The Nikon stand refused the move (error 1)." };
resource 'Estr' (19702, purgeable) { pstring "The Nikon stand refused the move (error 2)." };
resource 'Estr' (19703, purgeable) { pstring "The Nikon stand refused the move (error 3)." };
resource 'Estr' (19704, purgeable) { pstring "The Nikon stand refused the move (error 4)." };
resource 'Estr' (19705, purgeable) { pstring "The Nikon stand refused the move (error 5)." };
resource 'Estr' (19706, purgeable) { pstring "The Nikon stand refused the move (error 6)." };
resource 'Estr' (19707, purgeable) { pstring "The Nikon stand refused the move (error 7)." };
resource 'Estr' (19708, purgeable) { pstring "The Nikon stand refused the move (error 8)." };
resource 'Estr' (19709, purgeable) { pstring "The Nikon stand refused the move." };
resource 'Estr' (19710, purgeable) { pstring "The focus target lies beyond the Nikon z-drive's travel." };

// Told when the Uniblitz shutters are switched off while they exist: they stay until the program quits.
resource 'ALRT' (19700, purgeable) {
    {0, 0, 110, 400}, 19720,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (19720, purgeable) {
    {
        {78, 318, 98, 388}, button { enabled, "OK" };
        {12, 68, 66, 388}, staticText { disabled, "The Uniblitz shutters of the TE2000 stay available until Quorvex is quit." };
    }
};

// The preference panel: whether the TE2000 drives Uniblitz shutters through the stand (item 1), kept in byte 0 of
// the module's 130-byte record 'NKpf' 19700.
resource 'cicn' (19700) png "pictures/nikon-stand.png";
resource 'pDSC' (19700, "Nikon Stands") $"4CF4 4CF4 4CF4 0000 0000 4E4B 7066 0000 0000 0C4E 696B 6F6E 2053 7461 6E64 7300 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'DITL' (19700, purgeable) {
    {
        {40, 20, 58, 360}, checkBox { enabled, "Uniblitz shutters driven through the stand" };  // 1
        {8, 10, 34, 360}, staticText { disabled, "The Nikon TE2000:" };                          // 2
    }
};
