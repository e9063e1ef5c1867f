/*
 * Checks how file types and file filters decide whether they take a file, and how the filter
 * manager keeps and destroys the filters registered with it. The FileTypeTest cases use bare
 * CFileType objects, with no files or resources. The FileFilterTest cases share one resource file,
 * opened once for the suite, and get a folder and a manager per test. The manager is made after
 * that resource file becomes current. A test may make a second manager, which is then the current
 * one.
 */
#include "FileFilterTestSupport.h"

#include "files/CFileFilterManager.h"
#include "files/CFileType.h"
#include "foundation/CException.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using files_test::TestFilter;

namespace {

// Shared by all calls of P: the next call overwrites the last result, so use a result before
// asking for another.
Str255 gName;

// Makes a Pascal string: "x.y" becomes the bytes 3, 'x', '.', 'y'. The copy takes its size from
// the length byte, at most 255, so it stays inside the buffer; 256 characters would give length 0.
unsigned char* P(const char* text)
{
    gName[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(gName + 1, text, gName[0]);
    return gName;
}

// The caller owns the result. Extensions are given in capitals and without a dot.
CFileType* LiffLikeType()
{
    auto* type = new CFileType("LIFF document", nullptr, 0);
    type->AddExtension("LIFF");
    type->AddExtension("LIF");
    type->AddOSType('Liff');
    return type;
}

TEST(FileTypeTest, DiscriminatesByOSTypeThenByTheLastFiveCharactersOfTheName)
{
    std::unique_ptr<CFileType> liff(LiffLikeType());
    CFileType tiff("TIFF", nullptr, 0);
    tiff.AddExtension("TIFF");
    CFileType long5("Long", nullptr, 0);
    long5.AddExtension("BCDEF");
    // The last five characters of "a.tiff" are ".tiff", which leaves "tiff" after the dot. Those
    // of "a.xtiff" are "xtiff", with no dot left, so TIFF does not match.
    struct Case {
        CFileType* type;
        const char* name;
        OSType osType;
        bool expected;
    } cases[] = {
        { liff.get(), "", 'Liff', true },
        { liff.get(), "", 'TEXT', false }, // an empty name tests only the OSTypes
        { liff.get(), "cells.lif", 'TEXT', true },
        { liff.get(), "cells.Liff", 0, true },
        { liff.get(), "cells.tif", 0, false },
        { liff.get(), "cells.", 0, false },
        { &tiff, "tiff", 0, true }, // no dot: the whole short name is compared
        { &tiff, "a.tiff", 0, true },
        { &long5, "a.abcdef", 0, true }, // six characters: the last five count
        { &tiff, "a.xtiff", 0, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type->Discriminate(P(c.name), c.osType), c.expected) << c.name;
}

TEST(FileTypeTest, AnEmptyTypeTakesEverythingButCannotDiscriminate)
{
    unsigned long types[] = { 'PICT', 'PICT' };
    CFileType empty("Anything", nullptr, 0);
    EXPECT_TRUE(empty.Discriminate(P("x.y"), 'ABCD'));
    EXPECT_FALSE(empty.CanDiscriminate());
    // The constructor keeps the repeated type, hence a count of 2; AddOSType would drop it.
    CFileType fromArray("Pictures", types, 2);
    EXPECT_EQ(fromArray.CountTypes(), 2);
    EXPECT_TRUE(fromArray.CanDiscriminate());
    EXPECT_TRUE(fromArray.Discriminate(P(""), 'PICT'));
}

TEST(FileTypeTest, AddingKeepsDistinctExtensionsAndOneOfEachOSType)
{
    CFileType type("T", nullptr, 0);
    type.AddExtension("LIFF");
    type.AddExtension("liff");
    type.AddExtension("LIFF");
    type.AddOSType('Liff');
    type.AddOSType('Liff');
    type.AddOSType('Lif3');
    EXPECT_EQ(type.CountTypes(), 2);
    // Two extensions, as "LIFF" and "liff" count apart and the repeat is dropped, plus two
    // OSTypes.
    EXPECT_EQ(type.CountEntries(), 4);
    EXPECT_TRUE(type.Discriminate(P(""), 'Lif3'));
}

class FileFilterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { sResources = files_test::OpenFrameworkResources("filter-resources", { "Files.r" }); }
    static void TearDownTestSuite() { CloseResFile(sResources); }
    void SetUp() override
    {
        folder = files_test::TestFolder();
        UseResFile(sResources);
        manager.emplace();
    }
    void TearDown() override { manager.reset(); }

    // The file must exist before an FSRef can name it. The temporary stream closes at the end of
    // its statement, before the path is looked up.
    FSRef Touch(const std::string& name)
    {
        std::ofstream(folder + "/" + name) << "x";
        FSRef ref;
        toolbox::FSRefOfPath(folder + "/" + name, &ref);
        return ref;
    }

    static inline ResFileRefNum sResources = kResFileNotOpened;
    std::string folder;
    // Optional, so that SetUp can make it after choosing the resource file.
    std::optional<CFileFilterManager> manager;
};

TEST_F(FileFilterTest, RecognisesFilesByOSTypeOrByExtensionInAnyCase)
{
    TestFilter filter("Test images", 'QXti', { "qxti", "qti" });
    EXPECT_TRUE(filter.CanOpen('QXti', Touch("plain")));
    EXPECT_TRUE(filter.CanOpen(0, Touch("cells.QXTI")));
    EXPECT_TRUE(filter.CanOpen(0, Touch("cells.qti")));
    EXPECT_FALSE(filter.CanOpen(0, Touch("cells.qxt")));
    EXPECT_FALSE(filter.CanOpen('TEXT', Touch("cells")));
    // The text after the last dot, in its own case; ignoring case is left to DoesSupportExtension.
    EXPECT_EQ(CFileFilter::GetFileExtensionFromRef(Touch("a.b.TiF")), "TiF");
    EXPECT_EQ(CFileFilter::GetFileExtensionFromRef(Touch("noext")), "");
    EXPECT_TRUE(filter.DoesSupportExtension("QxTi"));
    EXPECT_FALSE(filter.DoesSupportExtension(""));
}

TEST_F(FileFilterTest, TheBaseAnswersNoAndAnEmptyNameIsAnonymous)
{
    TestFilter named("Named", 'QXti', {});
    TestFilter anonymous("", 'QXan', {});
    EXPECT_FALSE(named.Anonymous());
    EXPECT_TRUE(anonymous.Anonymous());
    // The qualified calls get past the overrides in TestFilter, which answer yes, to the base's
    // own answer.
    EXPECT_FALSE(named.CFileFilter::CanLoad());
    EXPECT_FALSE(named.CFileFilter::CanSave());
    EXPECT_FALSE(named.CanDefer());
    EXPECT_FALSE(named.HasSaveOptions());
    EXPECT_FALSE(named.CFileFilter::CanWriteDocument(nullptr));
    EXPECT_FALSE(named.CanWriteImageDocuments());
    EXPECT_FALSE(named.DoSaveOptions(nullptr));
    EXPECT_EQ(named.GetFileType()->GetFilter(), &named);
    EXPECT_FALSE(named.DoesSupportExtension("qxti")); // no extensions listed
}

TEST_F(FileFilterTest, RegisteredFiltersAreAskedInOrderAndDestroyedWithTheManager)
{
    int destroyed = 0;
    {
        // Has its own scope so that its destructor runs before the count is checked.
        CFileFilterManager scoped;
        auto* first = new TestFilter("First", 'QXa1', { "qxa" });
        auto* second = new TestFilter("Second", 'QXa1', { "qxa" });
        auto* third = new TestFilter("Third", 'QXa3', {});
        for (TestFilter* filter : { first, second, third }) {
            filter->destroyed = &destroyed;
            filter->RegisterFileFilter();
        }
        EXPECT_EQ(gFileFilterManager, &scoped);
        EXPECT_EQ(first->GetManager(), &scoped);
        EXPECT_EQ(scoped.GetFilters().NthItem(3 + 3), third); // after the three built-in LIFF filters
        // First and Second share this type; the one registered earlier gives the name.
        EXPECT_EQ(scoped.GetNameOfType('QXa1'), "First");
        EXPECT_EQ(scoped.GetNameOfType('QXa3'), "Third");
        EXPECT_EQ(scoped.GetNameOfType('NONE'), "");
    }
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(gFileFilterManager, nullptr); // the fixture's manager was made first and is no longer current
}

} // namespace
