#pragma once

// A LIFF file for program version 3: version 2 (pictures, 16-byte block headers) with the layers' user data
// streamed in the variables' version-1 form.

#include "files/CLiffImageDataFile.h"

class MQX3LiffImageDataFile : public CLiffImageDataFile {
public:
    MQX3LiffImageDataFile(CFileFilter* filter, unsigned long version);

    // Writes the layer with variables streaming in version 1, and version 2 again afterwards, also on failure.
    void ImageWrite(CLayer* layer, int index) override;
    using CLiffImageDataFile::ImageWrite;
    // The type read at load; else 'Liff' with a filter; else 0.
    OSType GetType() override;
};
