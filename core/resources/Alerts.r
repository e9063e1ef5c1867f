// The framework's alerts and the texts of failures shown in them.

// The error alert while the event loop runs: ^0 the message, ^1 the error number.
resource 'ALRT' (251, purgeable) {
    {0, 0, 140, 428}, 251,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (251, purgeable) {
    {
        {108, 346, 128, 416}, button { enabled, "OK" };
        {12, 68, 80, 416}, staticText { disabled, "^0" };
        {84, 68, 100, 416}, staticText { disabled, "Error number ^1." };
    }
};

// The same alert at start-up or while quitting.
resource 'ALRT' (252, purgeable) {
    {0, 0, 140, 428}, 252,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (252, purgeable) {
    {
        {108, 346, 128, 416}, button { enabled, "OK" };
        {12, 68, 80, 416}, staticText { disabled, "^0" };
        {84, 68, 100, 416}, staticText { disabled, "Error number ^1." };
    }
};

// A plain message: ^0.
resource 'ALRT' (128, purgeable) {
    {0, 0, 110, 428}, 128,
    { OK, visible, silent; OK, visible, silent; OK, visible, silent; OK, visible, silent },
    alertPositionMainScreen
};

resource 'DITL' (128, purgeable) {
    {
        {78, 346, 98, 416}, button { enabled, "OK" };
        {12, 68, 70, 416}, staticText { disabled, "^0" };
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
    "The object data names an object twice, or one from outside it, where each must be an object of its own.";
};

// The texts of error codes.
resource 'Estr' (-10007, purgeable) { pstring "An item was asked for after the last one." };
resource 'Estr' (-5000, purgeable) { pstring "You do not have permission to make or change files there." };
resource 'Estr' (-2807, purgeable) { pstring "The plug-in has no entry point." };
resource 'Estr' (-2110, purgeable) { pstring "The path of the file is too long." };
resource 'Estr' (-1719, purgeable) { pstring "An item was asked for before the first one." };
resource 'Estr' (-1424, purgeable) { pstring "The folder cannot be listed in the way asked." };
resource 'Estr' (-1422, purgeable) { pstring "The folder cannot be listed in the way asked." };
resource 'Estr' (-1421, purgeable) { pstring "The file already has that part." };
resource 'Estr' (-1420, purgeable) { pstring "The two files are not the same file." };
resource 'Estr' (-1418, purgeable) { pstring "A folder listing asked for a wrong number of items." };
resource 'Estr' (-1417, purgeable) { pstring "There are no more items in the folder." };
resource 'Estr' (-1411, purgeable) { pstring "A file name is missing." };
resource 'Estr' (-1410, purgeable) { pstring "The file name is too long." };
resource 'Estr' (-1409, purgeable) { pstring "The file has no such part." };
resource 'Estr' (-1407, purgeable) { pstring "A folder was expected, but the item is not a folder." };
resource 'Estr' (-1405, purgeable) { pstring "The file information asked for is not known." };
resource 'Estr' (-1401, purgeable) { pstring "The file is no longer where it was." };
resource 'Estr' (-1310, purgeable) { pstring "The file is too large." };
resource 'Estr' (-1303, purgeable) { pstring "The files are on different disks." };
resource 'Estr' (-1302, purgeable) { pstring "A file was expected, but the item is a folder." };
resource 'Estr' (-199, purgeable) { pstring "The resources of the file are damaged." };
resource 'Estr' (-198, purgeable) { pstring "A resource could not be changed." };
resource 'Estr' (-196, purgeable) { pstring "A resource could not be removed." };
resource 'Estr' (-194, purgeable) { pstring "A resource could not be added." };
resource 'Estr' (-193, purgeable) { pstring "The resources of the file could not be found." };
resource 'Estr' (-192, purgeable) { pstring "A resource could not be found." };
resource 'Estr' (-122, purgeable) { pstring "An item cannot be moved into itself or into another disk." };
resource 'Estr' (-120, purgeable) { pstring "The folder could not be found." };
resource 'Estr' (-116, purgeable) { pstring "A block of memory has a wrong size." };
resource 'Estr' (-113, purgeable) { pstring "A block of memory lies outside the program's memory." };
resource 'Estr' (-112, purgeable) { pstring "A block of memory could not be released." };
resource 'Estr' (-111, purgeable) { pstring "A block of memory is not a valid one." };
resource 'Estr' (-109, purgeable) { pstring "A block of memory is missing." };
resource 'Estr' (-108, purgeable) { pstring "There is not enough memory." };
resource 'Estr' (-61, purgeable) { pstring "The file is not open for writing." };
resource 'Estr' (-54, purgeable) { pstring "You do not have permission to change the file." };
resource 'Estr' (-51, purgeable) { pstring "The file is not open." };
resource 'Estr' (-50, purgeable) { pstring "A value was out of range or the data is malformed." };
resource 'Estr' (-49, purgeable) { pstring "The file is already open." };
resource 'Estr' (-48, purgeable) { pstring "A file of that name already exists." };
resource 'Estr' (-47, purgeable) { pstring "The file is in use." };
resource 'Estr' (-46, purgeable) { pstring "The disk is locked." };
resource 'Estr' (-45, purgeable) { pstring "The file is locked." };
resource 'Estr' (-44, purgeable) { pstring "The disk is locked." };
resource 'Estr' (-43, purgeable) { pstring "The file could not be found." };
resource 'Estr' (-42, purgeable) { pstring "Too many files are open." };
resource 'Estr' (-40, purgeable) { pstring "A position before the start of the file was asked for." };
resource 'Estr' (-39, purgeable) { pstring "The end of the file was reached unexpectedly." };
resource 'Estr' (-37, purgeable) { pstring "The name is not a valid file name." };
resource 'Estr' (-36, purgeable) { pstring "The disk could not be read or written." };
resource 'Estr' (-35, purgeable) { pstring "The disk could not be found." };
resource 'Estr' (-34, purgeable) { pstring "The disk is full." };
resource 'Estr' (-27, purgeable) { pstring "The document has too many pages to print." };
resource 'Estr' (-1, purgeable) { pstring "The operation could not be completed." };
resource 'Estr' (61, purgeable) { pstring "The frame grabber's board is not in this computer." };
resource 'Estr' (134, purgeable) { pstring "The object data could not be read." };
resource 'Estr' (242, purgeable) { pstring "The image would be larger than an image can be, or would start before its top left corner." };
resource 'Estr' (243, purgeable) { pstring "The image would have no pixels: its width or height is zero." };
resource 'Estr' (248, purgeable) { pstring "The image of the layer cannot be loaded: the layer is not shown in a document window." };
resource 'Estr' (249, purgeable) { pstring "The image could not be copied." };
resource 'Estr' (343, purgeable) { pstring "The layer is not available." };
resource 'Estr' (344, purgeable) { pstring "The pixels of the image could not be locked in memory." };
resource 'Estr' (348, purgeable) { pstring "The picture is empty." };
resource 'Estr' (349, purgeable) { pstring "The picture is too small." };
resource 'Estr' (350, purgeable) { pstring "The image could not be scanned." };
resource 'Estr' (352, purgeable) { pstring "Images of this depth are not supported here." };
resource 'Estr' (354, purgeable) { pstring "The image was unlocked more often than it was locked." };
resource 'Estr' (356, purgeable) { pstring "The image cannot be reloaded: it has changes that are not saved." };
resource 'Estr' (358, purgeable) { pstring "The packed image data is damaged." };
resource 'Estr' (359, purgeable) { pstring "The image data could not be packed." };
resource 'Estr' (366, purgeable) { pstring "The deep image data in the picture is incomplete." };
resource 'Estr' (371, purgeable) { pstring "Drag and drop is not available." };
resource 'Estr' (555, purgeable) { pstring "The plug-in has quit." };
resource 'Estr' (556, purgeable) { pstring "The plug-in refused the request." };
resource 'Estr' (782, purgeable) { pstring "The layers are already in that document." };
resource 'Estr' (785, purgeable) { pstring "There is no layer to work on." };
resource 'Estr' (786, purgeable) { pstring "The layer is not in the document." };
resource 'Estr' (787, purgeable) { pstring "A locked layer cannot be moved." };
resource 'Estr' (1000, purgeable) { pstring "The layer is locked." };
resource 'Estr' (1001, purgeable) { pstring "A deep grey layer cannot become a black-and-white or a mask layer." };
resource 'Estr' (1002, purgeable) { pstring "The layer is no longer of the kind the dialog was opened for." };
resource 'Estr' (1003, purgeable) { pstring "Only 8-bit and deep grey layers have a colour table." };
resource 'Estr' (1004, purgeable) { pstring "Only layers of thousands or millions of colours can be changed this way." };
resource 'Estr' (1014, purgeable) { pstring "The image data is damaged." };
resource 'Estr' (1027, purgeable) { pstring "The density calibration step is damaged." };
resource 'Estr' (1031, purgeable) { pstring "The plug-in belongs to another application." };
resource 'Estr' (1034, purgeable) { pstring "The plug-in needs a newer system." };
resource 'Estr' (1035, purgeable) { pstring "The plug-in does not run on this system." };
resource 'Estr' (1037, purgeable) { pstring "An internal check failed." };
resource 'Estr' (1039, purgeable) { pstring "The palette could not be found." };
resource 'Estr' (1041, purgeable) { pstring "Images of this pixel type are not supported here." };
resource 'Estr' (1042, purgeable) { pstring "A pixel outside the image was asked for." };
resource 'Estr' (1046, purgeable) { pstring "An image block of the document is damaged." };
resource 'Estr' (1870, purgeable) { pstring "No file formats are known for saving." };
resource 'Estr' (1874, purgeable) { pstring "There is no such file format for saving." };
resource 'Estr' (1876, purgeable) { pstring "The file format for saving belongs to a plug-in that is not loaded." };
resource 'Estr' (2702, purgeable) { pstring "The image would be wider or higher than an image can be." };
resource 'Estr' (3401, purgeable) { pstring "The credits could not be shown: their script is damaged." };
resource 'Estr' (9503, purgeable) { pstring "The task's menu command is not available for the target document now." };
resource 'Estr' (9506, purgeable) { pstring "The task's settings were saved by a newer version of Quorvex." };
resource 'Estr' (12002, purgeable) { pstring "The file chooser could not be opened." };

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
