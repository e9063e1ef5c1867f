#pragma once

// What the LIFF reader and writer send to plug-ins that take part in LIFF files (capability 0x80): their own
// blocks are written after each layer and at the end of the document, the blocks the core does not read are
// offered to them, and they reach the file's resource fork at the end of writing and of reading.

#include "documents/CScaleBarOverlay.h"

class CBenchMainDocument;
class CLiffImageDataFile;

enum : short {
    kLiffMsgReserved = 500, // not sent
    kLiffMsgLayerBlock = 501, // a LiffBlockRecord, cleared: answer 0 with a tag and a handle to add a block
    kLiffMsgDocumentBlock = 502, // the same at the end of the document
    kLiffMsgStartRead = 503, // the file header (LiffFileHeader, host order)
    kLiffMsgReadBlock = 504, // a LiffBlockRecord with a block the core does not read: answer 0 to take it
    kLiffMsgReservedToo = 505, // not sent
    kLiffMsgWriteResources = 506, // a LiffResourceRecord, the file's resource fork open and current
    kLiffMsgReadResources = 507 // the same after reading, when the file has a resource fork
};

// The block handed to plug-ins with 501, 502 and 504. The data file tells which layer the block goes with
// (CLiffImageDataFile::GetBlockLayer, null for the document's). The host disposes of the handle afterwards.
struct LiffBlockRecord {
    LIFFBlockRecord block;
    CBenchMainDocument* document;
    CLiffImageDataFile* file;
};

struct LiffResourceRecord {
    SInt16 resFile;
    CBenchMainDocument* document;
    CLiffImageDataFile* file;
};
