// The colour-table texts and the palette folders.

// Texts of the application's list that the colour-table dialogs use (items 34, 36, 37, 38 and 48); the other
// items belong to other parts of the application and are filled in where they are defined.
resource 'STR#' (136, "Application texts", purgeable) {
    ""; // 1
    ""; // 2
    ""; // 3
    ""; // 4
    ""; // 5
    ""; // 6
    ""; // 7
    ""; // 8
    ""; // 9
    ""; // 10
    ""; // 11
    ""; // 12
    ""; // 13
    ""; // 14
    ""; // 15
    ""; // 16
    ""; // 17
    "Untitled ROI"; // 18
    ""; // 19
    ""; // 20
    ""; // 21
    ""; // 22
    ""; // 23
    ""; // 24
    ""; // 25
    ""; // 26
    ""; // 27
    ""; // 28
    ""; // 29
    ""; // 30
    ""; // 31
    "Open a Region of Interest"; // 32
    "Save the Region of Interest"; // 33
    "Open a Colour Table"; // 34
    ""; // 35
    "Save the colour table as:"; // 36
    "Untitled Colour Table"; // 37
    "Save Colour Table"; // 38
    ""; // 39
    ""; // 40
    ""; // 41
    ""; // 42
    ""; // 43
    ""; // 44
    ""; // 45
    ""; // 46
    ""; // 47
    "Choose the colour of this entry:"; // 48
};

// The folders (in the user's folder, else the application's) whose colour-table files the palette menus list.
resource 'STR#' (164, "Palette folders", purgeable) {
    "Palettes";
    "Colour Tables";
};
