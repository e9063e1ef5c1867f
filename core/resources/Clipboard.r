// The clipboard window: made hidden, shown by the "show or hide the clipboard" command.
resource 'WIND' (200, purgeable) { {60, 20, 260, 420}, documentProc, invisible, goAway, 0, "Clipboard", noAutoCenter };
