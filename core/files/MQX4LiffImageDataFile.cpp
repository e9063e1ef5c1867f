/*
 * Writes layers through CLiffImageDataFile directly, skipping the parent's switch of variable
 * version.
 */
#include "files/MQX4LiffImageDataFile.h"

void MQX4LiffImageDataFile::ImageWrite(CLayer* layer, int index)
{
    CLiffImageDataFile::ImageWrite(layer, index);
}
