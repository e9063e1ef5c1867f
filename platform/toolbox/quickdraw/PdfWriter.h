#pragma once

// Writes a PDF 1.4 file whose pages are each one RGB image filling the page. The file is written under a
// temporary name beside its destination and renamed into place only when the last page is in, so an
// error or an abandoned document leaves nothing behind.

#include "toolbox/base/MacTypes.h"
#include "toolbox/storage/FileReplacement.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace toolbox {

class PdfWriter {
public:
    PdfWriter() = default;
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    OSErr Open(const std::string& path);
    // One page of widthPoints by heightPoints showing an image of pixelWidth by pixelHeight pixels, three
    // bytes (red, green, blue) a pixel, rows from the top.
    OSErr AddPage(
        double widthPoints, double heightPoints, int pixelWidth, int pixelHeight, const std::vector<UInt8>& rgb);
    // Writes the page tree, the cross-reference table and the trailer, then moves the file into place.
    OSErr Finish();
    // Throws the unfinished file away.
    void Abandon();

    bool IsOpen() const { return mFile != nullptr; }
    int PageCount() const { return int(mPageObjects.size()); }

private:
    int BeginObject(int number);
    int NewObjectNumber();
    void WriteStream(const std::string& dictionary, const std::vector<UInt8>& data);
    OSErr CheckWritten();

    std::FILE* mFile = nullptr;
    std::unique_ptr<FileReplacement> mReplacement; // the file being written, until it replaces the old one
    std::vector<long> mOffsets; // by object number; object 0 is the free list head
    std::vector<int> mPageObjects;
};

} // namespace toolbox
