/*
 * Writes a PDF object by object through a stdio stream and notes the byte offset at which each
 * object starts, because the table at the end has to list them. Open puts down the header and
 * catalog, AddPage appends a page with its drawing commands and compressed image, and Finish adds
 * the page tree, table and trailer before committing the replacement file. Single writes go
 * unchecked: the stream's error flag stays set, so CheckWritten at the end of a step reports an
 * earlier failure. A non-null mFile marks an open document, which AddPage and Finish require and
 * Open refuses.
 */
#include "toolbox/quickdraw/PdfWriter.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"

#include <cerrno>
#include <unistd.h>
#include <zlib.h>

namespace toolbox {

namespace {

// The catalog and the page tree have fixed numbers; the tree is written last, when its kids are known.
constexpr int kCatalogObject = 1;
constexpr int kPagesObject = 2;

std::string Format(const char* format, double a, double b)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

bool Deflate(const std::vector<UInt8>& data, std::vector<UInt8>* compressed)
{
    // compressBound gives the worst case, so the output has room; compress2 then stores the real
    // size in length, and the second resize trims to it.
    uLongf length = compressBound(uLong(data.size()));
    compressed->resize(length);
    if (compress2(compressed->data(), &length, data.data(), uLong(data.size()), Z_BEST_SPEED) != Z_OK)
        return false;
    compressed->resize(length);
    return true;
}

} // namespace

PdfWriter::~PdfWriter()
{
    // Does nothing after Finish, which clears mFile, so a committed file stays.
    Abandon();
}

OSErr PdfWriter::Open(const std::string& path)
{
    if (mFile)
        return paramErr;
    auto replacement = std::make_unique<FileReplacement>(path);
    OSErr err = replacement->Begin();
    if (err != noErr)
        return err;
    // The stream owns a duplicate, so fclose leaves the replacement's own descriptor open.
    int descriptor = dup(replacement->Descriptor());
    mFile = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    if (!mFile) {
        err = OSErrFromErrno(errno);
        // A failed fdopen leaves the descriptor to its caller. The error is taken from errno first
        // because close may change it.
        if (descriptor >= 0)
            close(descriptor);
        return err;
    }
    mReplacement = std::move(replacement);
    // Slots for object 0, the catalog and the page tree, so NewObjectNumber starts at 3.
    mOffsets.assign(3, 0);
    mPageObjects.clear();
    std::fputs("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", mFile);
    BeginObject(kCatalogObject);
    std::fprintf(mFile, "<< /Type /Catalog /Pages %d 0 R >>\nendobj\n", kPagesObject);
    return CheckWritten();
}

int PdfWriter::NewObjectNumber()
{
    // The offset stays 0 until BeginObject, which lets a page name objects that are written after
    // it.
    mOffsets.push_back(0);
    return int(mOffsets.size()) - 1;
}

int PdfWriter::BeginObject(int number)
{
    mOffsets[size_t(number)] = std::ftell(mFile);
    std::fprintf(mFile, "%d 0 obj\n", number);
    return number;
}

void PdfWriter::WriteStream(const std::string& dictionary, const std::vector<UInt8>& data)
{
    // /Length covers the data alone, not the newline put before endstream.
    std::fprintf(mFile, "<< %s /Length %zu >>\nstream\n", dictionary.c_str(), data.size());
    std::fwrite(data.data(), 1, data.size(), mFile);
    std::fputs("\nendstream\nendobj\n", mFile);
}

OSErr PdfWriter::CheckWritten()
{
    if (!mFile || std::ferror(mFile))
        return ioErr;
    return noErr;
}

OSErr PdfWriter::AddPage(
    double widthPoints, double heightPoints, int pixelWidth, int pixelHeight, const std::vector<UInt8>& rgb)
{
    if (!mFile)
        return paramErr;
    // A 2 by 2 image needs 12 bytes. Writing !(x > 0) refuses NaN as well as zero and negative
    // sizes.
    if (pixelWidth <= 0 || pixelHeight <= 0 || rgb.size() != size_t(pixelWidth) * size_t(pixelHeight) * 3
        || !(widthPoints > 0) || !(heightPoints > 0))
        return paramErr;
    // Compression comes before any number is reserved, so its failure leaves the document as it
    // was.
    std::vector<UInt8> compressed;
    if (!Deflate(rgb, &compressed))
        return memFullErr;
    int page = NewObjectNumber();
    int content = NewObjectNumber();
    int image = NewObjectNumber();
    std::string size = Format("%g %g", widthPoints, heightPoints);

    BeginObject(page);
    std::fprintf(mFile,
        "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %s] /Contents %d 0 R "
        "/Resources << /XObject << /Im0 %d 0 R >> >> >>\nendobj\n",
        kPagesObject, size.c_str(), content, image);

    // An image is drawn in a unit square, which the matrix stretches over the page: "612 0 0 792 0
    // 0 cm" for 612 by 792 points.
    std::string drawing = "q\n" + Format("%g 0 0 %g", widthPoints, heightPoints) + " 0 0 cm\n/Im0 Do\nQ\n";
    BeginObject(content);
    WriteStream("", std::vector<UInt8>(drawing.begin(), drawing.end()));

    BeginObject(image);
    char dictionary[160];
    std::snprintf(dictionary, sizeof dictionary,
        "/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
        "/Filter /FlateDecode",
        pixelWidth, pixelHeight);
    WriteStream(dictionary, compressed);
    mPageObjects.push_back(page);
    return CheckWritten();
}

OSErr PdfWriter::Finish()
{
    if (!mFile)
        return paramErr;
    BeginObject(kPagesObject);
    std::fputs("<< /Type /Pages /Kids [", mFile);
    for (int page : mPageObjects)
        std::fprintf(mFile, " %d 0 R", page);
    std::fprintf(mFile, " ] /Count %zu >>\nendobj\n", mPageObjects.size());

    long xref = std::ftell(mFile);
    std::fprintf(mFile, "xref\n0 %zu\n0000000000 65535 f \n", mOffsets.size());
    // Each entry must be exactly 20 bytes, the space before the newline included, because readers
    // find entries by position.
    for (size_t number = 1; number < mOffsets.size(); ++number)
        std::fprintf(mFile, "%010ld 00000 n \n", mOffsets[number]);
    std::fprintf(mFile, "trailer\n<< /Size %zu /Root %d 0 R >>\nstartxref\n%ld\n%%%%EOF\n", mOffsets.size(),
        kCatalogObject, xref);

    OSErr err = CheckWritten();
    // Closing flushes the last buffered bytes and can fail, so its result counts before Commit.
    if (std::fclose(mFile) != 0 && err == noErr)
        err = OSErrFromErrno(errno);
    mFile = nullptr;
    if (err == noErr)
        err = mReplacement->Commit();
    mReplacement.reset();
    return err;
}

void PdfWriter::Abandon()
{
    if (!mFile)
        return;
    std::fclose(mFile);
    mFile = nullptr;
    mReplacement.reset();
}

} // namespace toolbox
