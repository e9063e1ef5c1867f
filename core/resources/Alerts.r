// The framework's alerts and the texts of failures shown in them.

// The error alert while the event loop runs: ^0 the message, ^1 the error number.
resource 'ALRT' (251, purgeable) {
    {0, 0, 140, 380}, 251,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (251, purgeable) {
    {
        {108, 298, 128, 368}, button { enabled, "OK" };
        {12, 20, 80, 368}, staticText { disabled, "^0" };
        {84, 20, 100, 368}, staticText { disabled, "Error number ^1." };
    }
};

// The same alert at start-up or while quitting.
resource 'ALRT' (252, purgeable) {
    {0, 0, 140, 380}, 252,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (252, purgeable) {
    {
        {108, 298, 128, 368}, button { enabled, "OK" };
        {12, 20, 80, 368}, staticText { disabled, "^0" };
        {84, 20, 100, 368}, staticText { disabled, "Error number ^1." };
    }
};

// A plain message: ^0.
resource 'ALRT' (128, purgeable) {
    {0, 0, 110, 380}, 128,
    { OK, visible, silent; OK, visible, silent; OK, visible, silent; OK, visible, silent },
    alertPositionMainScreen
};

resource 'DITL' (128, purgeable) {
    {
        {78, 298, 98, 368}, button { enabled, "OK" };
        {12, 20, 70, 368}, staticText { disabled, "^0" };
    }
};

// The error alert's message when no other text is found.
resource 'STR ' (301, purgeable) { "The operation could not be completed." };

// The deferred error alert's message when no other text is found.
resource 'STR ' (302, purgeable) { "The document could not be opened" };

// The default message list of failures. Entries 5 and 6 are not used: an empty text leaves the error's own.
resource 'STR#' (131, "Messages", purgeable) {
    "An unexpected error occurred.";
    "There is not enough memory to complete the operation.";
    "The data names a kind of object that this program does not know.";
    "The document has too many pages to print: 999 is the most.";
    "A text cannot hold more than 32000 characters.";
    "";
    "The application did not quit because a window stayed open.";
    "The operation was stopped by an unexpected internal error.";
};

// The messages of failures while reading or writing object data (error 134, and -50 for a cycle).
resource 'STR#' (134, "Object data", purgeable) {
    "The object data could not be read.";
    "The object data ends before the object is complete.";
    "The object data holds a class name that is too long or not terminated, or a text line that is too long.";
    "The object data refers back to an earlier object, but earlier objects were not kept while reading.";
    "The object data holds a reference of an unknown kind.";
    "A position outside the object data was asked for.";
    "The view data is of a version that this program does not read.";
    "The view data holds no window where a window was expected.";
    "The view data holds no subview where a subview was expected.";
    "The objects in the data are nested too deeply.";
    "The object data holds an object that contains itself.";
    "A list holds more items than its object data can count.";
};

// The texts of error codes.
resource 'Estr' (-34, purgeable) { pstring "The disk is full." };
resource 'Estr' (-35, purgeable) { pstring "The disk could not be found." };
resource 'Estr' (-36, purgeable) { pstring "The disk could not be read or written." };
resource 'Estr' (-39, purgeable) { pstring "The end of the file was reached unexpectedly." };
resource 'Estr' (-43, purgeable) { pstring "The file could not be found." };
resource 'Estr' (-44, purgeable) { pstring "The disk is locked." };
resource 'Estr' (-45, purgeable) { pstring "The file is locked." };
resource 'Estr' (-48, purgeable) { pstring "A file of that name already exists." };
resource 'Estr' (-49, purgeable) { pstring "The file is already open." };
resource 'Estr' (-50, purgeable) { pstring "A value was out of range or the data is malformed." };
resource 'Estr' (-54, purgeable) { pstring "You do not have permission to change the file." };
resource 'Estr' (-108, purgeable) { pstring "There is not enough memory." };
resource 'Estr' (-192, purgeable) { pstring "A resource could not be found." };
resource 'Estr' (-5000, purgeable) { pstring "You do not have permission to make or change files there." };
resource 'Estr' (1037, purgeable) { pstring "An internal check failed." };

// A question with buttons its caller titles: the message, OK, Cancel and a separator line. The message item
// holds two lines; the dialog grows for a longer message.
resource 'DLOG' (561, "Question", purgeable) {
    {0, 0, 96, 400}, movableDBoxProc, invisible, noGoAway, 0, 561, "", alertPositionMainScreen
};

resource 'DITL' (561, purgeable) {
    {
        {12, 20, 44, 388}, staticText { disabled, "" };
        {64, 310, 84, 388}, button { enabled, "OK#100" };
        {64, 222, 84, 300}, button { enabled, "Cancel#101" };
        {54, 20, 55, 388}, userItem { disabled };
    }
};
