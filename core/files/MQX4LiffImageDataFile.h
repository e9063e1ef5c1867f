#pragma once

// A LIFF file for program version 4: version 2 with the user data in the variables' current form.

#include "files/MQX3LiffImageDataFile.h"

class MQX4LiffImageDataFile : public MQX3LiffImageDataFile {
public:
    using MQX3LiffImageDataFile::MQX3LiffImageDataFile;

    // The plain LIFF writing of a layer.
    void ImageWrite(CLayer* layer, int index) override;
    using MQX3LiffImageDataFile::ImageWrite;
};
