// The image selection's marching-ants pattern and the names of its image edit tasks.

resource 'PAT ' (128, "Marching ants", purgeable) $"F0E1C3870F1E3C78";

// Items 3, 7 and 15 belong to the image-processing commands and are filled in where they are defined; 18 and
// 19 name the debug mode command while debug mode is off and on, 20 is the session log window's check box.
resource 'STR#' (150, "Image edits", purgeable) {
    "Invert"; // 1
    "Invert Colour Table"; // 2
    "Drop Layers"; // 3
    ""; // 4
    "Move"; // 5
    "Clear"; // 6
    ""; // 7
    "Cut"; // 8
    ""; // 9
    ""; // 10
    ""; // 11
    "Change Depth"; // 12
    "Contrast"; // 13
    "Edit Palette"; // 14
    "Colour Balance"; // 15
    "Invert Selected Layers"; // 16
    "Invert Colour Tables of Selected Layers"; // 17
    "Turn Debug Mode On"; // 18
    "Turn Debug Mode Off"; // 19
    "Debug mode"; // 20
};
