// The two filters: which files they open, the types they save, and that the publication filter opens nothing.

#include "TiffTestSupport.h"

#include "MTIFFPubFileFilter.h"
#include "MTIFFPubImageDataFile.h"

namespace {

using namespace tiff_test;

// Writes a one-byte file before taking its reference, since an FSRef can only name a file that
// exists. The byte "x" is no TIFF header, so only the type and the name can make a filter accept
// it.
FSRef RefOf(const std::string& folder, const std::string& name)
{
    files_test::WriteBytes(folder + "/" + name, "x", 1);
    FSRef ref;
    toolbox::FSRefOfPath(folder + "/" + name, &ref);
    return ref;
}

TEST(TiffFilters, OpenByTypeOrExtensionInAnyCase)
{
    const std::string folder = files_test::TestFolder();
    CTiffFormat tiff;
    MTIFFPubFileFilter publication;
    struct Case {
        OSType type;
        const char* name;
        bool opens;
    };
    // The first case has the right type under a foreign extension, the next two the right
    // extension under a foreign type, and the last has neither.
    for (const Case& c : { Case { 'TIFF', "any.name", true }, Case { 'TEXT', "upper.TIF", true },
             Case { 'TEXT', "long.tiff", true }, Case { 'TEXT', "other.png", false } }) {
        SCOPED_TRACE(c.name);
        FSRef ref = RefOf(folder, c.name);
        EXPECT_EQ(tiff.CanOpen(c.type, ref), c.opens);
        EXPECT_FALSE(publication.CanOpen(c.type, ref));
    }
}

TEST(TiffFilters, WhatTheySave)
{
    CTiffFormat tiff;
    MTIFFPubFileFilter publication;
    EXPECT_EQ(tiff.GetSavedFileType(nullptr), OSType('TIFF'));
    EXPECT_EQ(publication.GetSavedFileType(nullptr), OSType('TFPB'));
    // The cast gives both pointers one type, without which the braced list would not compile.
    for (CTiffFormat* filter : { &tiff, static_cast<CTiffFormat*>(&publication) }) {
        EXPECT_TRUE(filter->CanLoad());
        EXPECT_TRUE(filter->CanSave());
        EXPECT_TRUE(filter->CanDefer());
        EXPECT_TRUE(filter->CanWriteImageDocuments());
        std::vector<CBetterString> extensions = filter->GetFileExtensions();
        // Stops here on another count, because the indexing below would run past a shorter list.
        ASSERT_EQ(extensions.size(), 2u);
        EXPECT_EQ(extensions[0], "tiff");
        EXPECT_EQ(extensions[1], "tif");
    }
    // Publication files are TIFF files.
    MTIFFPubImageDataFile file(&publication);
    EXPECT_EQ(file.GetType(), OSType('TIFF'));
}

} // namespace
