// The application object's texts.

// The Undo item: item 3 while the last task can be undone, item 4 once it was undone; the task's name follows.
resource 'STR#' (128, "Undo", purgeable) {
    "Undo";
    "Redo";
    "Undo ";
    "Redo ";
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
};
