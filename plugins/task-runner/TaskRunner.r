// The automation runner: its module descriptor (signature 'AUTO', with menus and windows) and its name. The
// module's resources are numbered from its resource base, 29000.

resource 'MDIR' (29000) {
    ostype 'PLG+', ostype 'AUTO', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 29000, word 29000
};
resource 'STR ' (29000) { "Task Runner" };

resource 'STR#' (29004, "Menu item", purgeable) { "Task Runner…"; };

resource 'WIND' (29000, purgeable) { {60, 40, 540, 820}, documentProc, invisible, goAway, 0, "Task Runner", noAutoCenter };

resource 'STR#' (29002, "Buttons", purgeable) {
    "Add"; "Remove"; "Up"; "Down"; "Set Up…"; "Step"; "Run"; "Stop"; "Open…"; "Save…";
};

resource 'STR#' (29003, "Texts", purgeable) {
    "Open the task list:"; // 1
    "Save the task list as:"; // 2
    "No image document is in front: the tasks run without a target."; // 3
    "The task list cannot be opened:"; // 4
    "The tasks play on the image document"; // 5
};

// The failures of the runner's own step, Save As.
resource 'Estr' (29020, purgeable) { pstring "No image document is the target of the task list to save." };
resource 'Estr' (29021, purgeable) { pstring "The document was not opened from a file to name the saved file after." };
resource 'Estr' (29022, purgeable) {
    pstring "The name added or the folder to save into is no plain name: it may not be empty, \".\" or \"..\" nor hold \"/\" or \":\"."
};
resource 'Estr' (29023, purgeable) { pstring "No file format saves image documents in files of that name extension." };
resource 'Estr' (29024, purgeable) { pstring "Saving would replace the opened file itself: add a name or give a folder." };
resource 'Estr' (29026, purgeable) {
    pstring "The result's name or the folder to save into is a link or no plain file: nothing is written through it."
};
resource 'Estr' (29027, purgeable) { pstring "The folder to save into cannot be made or is no folder." };

// The failures of the runner itself.
resource 'Estr' (29025, purgeable) { pstring "The sub-sequence's task list cannot be played (the trace tells why)." };

// The set-up dialog of a numbered task: the module's panel goes below the buttons.
resource 'DLOG' (29010, "Task set-up") {
    {0, 0, 60, 420}, movableDBoxProc, invisible, noGoAway, 0, 29010, "Set Up Task", alertPositionMainScreen
};
resource 'DITL' (29010) {
    {
        {10, 330, 30, 410}, button { enabled, "OK" };
        {10, 240, 30, 320}, button { enabled, "Cancel" };
    }
};

// The numbered tasks of the modules that serve tasks themselves: "SIGN number panel name" (panel: the module's
// 'DITL' of the task's set-up panel, 0 for none).
resource 'STR#' (29001, "Module tasks", purgeable) {
    "MTSK 1 21601 View a Layer";
    "MTSK 2 21602 New Layer";
    "MTSK 3 21603 Get Layer Information";
    "MTSK 4 21604 Set Layer Information";
    "MTSK 5 0 Count the Layers";
    "MTSK 6 0 Delete the Current Layer";
    "MTSK 7 0 Set Layer User Data";
    "MTSK 8 0 Get Layer User Data";
    "MTSK 9 0 Wavelength Colour Table";
    "MTSK 10 0 Close the Image Document";
    "MTSK 11 21611 Run a Task List";
    "MTSK 12 21612 Open an Image Document";
    "MTSK 20 21620 Ask for a Value";
    "MTSK 22 0 Get the Clock";
    "MTSK 23 0 Reset the Clock";
    "MTSK 27 21627 Wait for a Key";
    "MTSK 40 0 Region of Interest to Binary Layer";
    "MTSK 50 0 Copy a Variable";
    "MTSK 51 0 Paste into a Variable";
    "MTSK 60 0 Wavelength Colour Table of the Selected Layers";
    "MTSK 61 0 Clone the Current Layer";
    "MTSK 62 0 Clone the Selected Layers";
    "MTSK 63 0 Set Several User Data";
    "MTSK 64 0 Get Several User Data";
    "ipat 11804 11854 Background Subtraction";
    "ipat 11805 11855 Merge Layers";
    "ipat 11806 11856 Multiple Background Subtraction";
    "ipat 11807 11857 Multiple Merging";
    "ipat 11808 0 Merge to Composite";
    "ipat 11809 0 Automatic Contrast";
    "ipat 11810 0 Automatic Contrast of the Selected Layers";
    "VMGR 1 0 Capture a Layer";
    "VMGR 2 0 Set a Camera Control";
    "VMGR 3 0 Wait on the Camera";
    "VMGR 4 0 Capture Several Layers";
    "VMGR 5 0 Read a Camera Control";
    "VMGR 6 0 Automatic Exposure";
    "VMGR 7 0 Switch to Live Video";
    "nxys 11720 11720 Move the Stage";
    "nxys 11721 0 Get the Stage Position";
    "3DPJ 1 23351 3-D Projection of the Selected Layers";
    "DCAL 1 27151 Apply a Saved Density Calibration";
    "Stat 1 15310 Restore a Saved State";
    "FILT 1 17610 Median Filter";
    "FILT 2 17611 Kernel Filter";
    "FILT 3 17610 Median Filter of the Selected Layers";
    "FILT 4 17611 Kernel Filter of the Selected Layers";
    "Kwph 1 14210 Append to Image Notes";
    "aMSR 1 9881 Measure Objects";
    "aMSR 2 9882 Measure the Objects of a Mask";
    "aMSR 3 0 Capture a Measurement";
    "aMSR 4 9884 Extract a Measurement";
    "aMSR 5 9885 Count the Measurements";
    "aMSR 6 9886 Find a Measurement";
    "aMSR 7 9887 Clear the Measurements";
    "MTSX 1 21711 Select Layers by Name";
    "MTSX 2 21712 Select Layers by Type";
    "MTSX 3 21713 Select Layers by Position";
    "MTSX 50 0 Delete the Selected Layers";
    "MTSX 51 0 Count the Selected Layers";
    "MTSX 52 0 Select All Layers";
    "RCUT 1 22101 Slice with a Saved Setting";
};
