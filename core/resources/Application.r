// The application object's texts.

// The Undo item: item 3 while the last task can be undone, item 4 once it was undone; the task's name follows.
// The New item: 9 and 10 when the size is asked for or not, 12 and 13 the same once the New sub-menu is in the bar.
// The image-size dialog asking for a new image's size: its OK button 10 and its title 11.
resource 'STR#' (128, "Undo", purgeable) {
    "Undo";     // 1
    "Redo";     // 2
    "Undo ";    // 3
    "Redo ";    // 4
    "";         // 5
    "";         // 6
    "";         // 7
    "";         // 8
    "New…";     // 9
    "New";      // 10
    "New Image"; // 11
    "New Image…"; // 12
    "New Image";  // 13
};

// Memory: the warning shown once per shortage.
resource 'STR#' (129, "Memory", purgeable) {
    "Memory is running low. Close some windows or documents before you open or create others.";
};

// The names of undoable tasks, by the task's name index.
resource 'STR#' (130, "Tasks", purgeable) {
    "Typing";
    "Cut";
    "Copy";
    "Paste";
    "Clear";
    "Formatting";
    ""; // 7
    ""; // 8
    ""; // 9
    "Layer Names"; // 10
};

// The application's list of texts shared by many parts: new documents' name (1), the image view's default layer
// name (5) and zoom limits (8, 9), the selection's Undo/Redo, Copy and Paste menu texts (10, 11, 19-22), the session
// log's save title (35), the image document's (6, 7, 43, 47, 51-53), region-of-interest files (18, 32,
// 33), colour-table dialogs (34, 36-38, 48), the deep-picture message (42), new layer names (49) and the
// application's name as a scripting element (50).
resource 'STR#' (136, "Application texts", purgeable) {
    "Untitled"; // 1
    ""; // 2
    ""; // 3
    ""; // 4
    "Layer 1"; // 5
    "Show Rulers"; // 6
    "Hide Rulers"; // 7
    "The image is already at its largest zoom."; // 8
    "The image is already at its smallest zoom."; // 9
    "Undo Selection"; // 10
    "Redo Selection"; // 11
    ""; // 12
    ""; // 13
    ""; // 14
    ""; // 15
    ""; // 16
    ""; // 17
    "Untitled ROI"; // 18
    "Copy Shape"; // 19
    "Copy"; // 20
    "Paste Shape"; // 21
    "Paste"; // 22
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
    "Save the Session Log"; // 35
    "Save the colour table as:"; // 36
    "Untitled Colour Table"; // 37
    "Save Colour Table"; // 38
    ""; // 39
    ""; // 40
    "No current layer"; // 41
    "This picture holds a deep grey image."; // 42
    "Resizing the layers…"; // 43
    ""; // 44
    ""; // 45
    "New "; // 46: a plug-in item for menu 130 that starts so goes to the New submenu
    "Cropping the layers…"; // 47
    "Choose the colour of this entry:"; // 48
    "Layer "; // 49
    "Quorvex"; // 50
    "Show Scale Bar"; // 51
    "Hide Scale Bar"; // 52
    "Scale Bar Options…"; // 53
};

// The application's name: copied into the files it saves and found by its creator code.
resource 'STR ' (132, "Application name", purgeable) { "Quorvex" };
