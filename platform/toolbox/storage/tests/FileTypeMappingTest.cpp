/*
 * Checks how a file type is found from a name's extension when an item has no stored type, and how
 * extensions are added to that mapping. The mapping is shared by the whole process, so the fixture
 * resets it after each test to keep one test's additions from the next.
 */
#include "toolbox/storage/FileTypeMapping.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FileTypeMappingTest : public testing::Test {
protected:
    void TearDown() override { toolbox::ResetFileTypeMapping(); }
};

TEST_F(FileTypeMappingTest, AnUntypedItemTakesTheTypeOfItsExtensionInAnyCase)
{
    struct Case {
        OSType stored;
        const char* name;
        OSType expected;
    };
    const Case cases[] = {
        { 0, "cells.tif", 'TIFF' },
        { 0, "CELLS.TIFF", 'TIFF' },
        { 0, "a.b.Jpeg", 'JPEG' },
        { 0, "plate.png", 'PNGf' },
        { 0, "run.liff", 'Liff' },
        { 0, "notes.txt", 'TEXT' },
        { 'Liff', "cells.tif", 'Liff' }, // a stored type always holds
        { 0, "cells", 0 },
        { 0, ".tif", 0 }, // an invisible name, not an extension
        { 0, "cells.", 0 },
        { 0, "cells.xyz", 0 },
        { 0, "", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolbox::FileTypeOfItem(c.stored, c.name), c.expected) << c.name;
}

TEST_F(FileTypeMappingTest, TheFirstMappingOfAnExtensionHoldsUntilReset)
{
    // Added in capitals, refused in small letters and found in mixed case below: the three
    // spellings are one key.
    EXPECT_TRUE(toolbox::MapExtensionToFileType("QXZ", 'QXz1'));
    EXPECT_FALSE(toolbox::MapExtensionToFileType("qxz", 'QXz2'));
    EXPECT_FALSE(toolbox::MapExtensionToFileType("tif", 'QXz2')); // the common ones are mapped from the start
    EXPECT_FALSE(toolbox::MapExtensionToFileType("", 'QXz2'));
    EXPECT_FALSE(toolbox::MapExtensionToFileType("qxy", 0));
    EXPECT_EQ(toolbox::FileTypeForExtension("Qxz"), OSType('QXz1'));
    EXPECT_EQ(toolbox::FileTypeForExtension("tif"), OSType('TIFF'));
    EXPECT_EQ(toolbox::FileTypeForExtension("qxy"), 0u);

    // Drops the added "qxz" but keeps the common extensions, so "tif" still answers.
    toolbox::ResetFileTypeMapping();
    EXPECT_EQ(toolbox::FileTypeForExtension("qxz"), 0u);
    EXPECT_EQ(toolbox::FileTypeForExtension("tif"), OSType('TIFF'));
}

} // namespace
