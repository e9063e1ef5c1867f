#pragma once

// The measurement tests' world: the plug-in's resources compiled with the framework's calibration texts, a small
// image document with layers of chosen depths and values, regions made from masks, and the built-in column
// definitions of the three tables.

#include "CColDefList.h"
#include "ColumnResources.h"
#include "MeasureClasses.h"

#include "foundation/CException.h"
#include "foundation/CRegion.h"
#include "image/CCalibration.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/MeasureRecords.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/ImagePixels.h"
#include "support/CompiledResources.h"
#include "support/NumpyScript.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace measure_test {

constexpr short kBase = 9800;

inline std::string FileText(const std::string& relative)
{
    std::ifstream in(quorvex_test::TestDataPath(relative));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The error a call fails with, 0 when it does not fail.
template <typename Call> long ErrorOf(Call call)
{
    try {
        call();
    } catch (const CException&) {
        return gLastError;
    }
    return 0;
}

// A mask of width × height bytes (non-zero inside) as a region at the origin.
inline CRegion RegionOf(const std::vector<UInt8>& mask, short width, short height)
{
    const short rowBytes = short((width + 15) / 16 * 2);
    std::vector<UInt8> bits(size_t(rowBytes) * size_t(height), 0);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            if (mask[size_t(y * width + x)])
                bits[size_t(y * rowBytes + x / 8)] |= UInt8(0x80 >> (x % 8));
    BitMap map { reinterpret_cast<Ptr>(bits.data()), rowBytes, Rect { 0, 0, height, width } };
    CRegion region;
    EXPECT_EQ(BitMapToRegion(region, &map), noErr);
    return region;
}

// The pixels given as "#" in rows of text, as a region.
inline CRegion RegionOf(const std::vector<std::string>& rows)
{
    std::vector<UInt8> mask;
    for (const std::string& row : rows)
        for (char c : row)
            mask.push_back(c == '#');
    return RegionOf(mask, short(rows[0].size()), short(rows.size()));
}

// The region tool's record of a rectangle, as the calibration broadcasts it when the region is set.
inline void BroadcastArea(CCalibration& calibration, const Rect& r)
{
    AreaMeasureRecord area {};
    area.bounds = r;
    area.area = float((r.right - r.left) * (r.bottom - r.top));
    area.width = float(r.right - r.left);
    area.height = float(r.bottom - r.top);
    CRegion region(r);
    area.region = region;
    calibration.BroadcastChange(kAreaMeasured, &area);
}

class MeasureFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ForceMeasureReferences();
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("measure-resources"), "measure-resources",
            FileText("../../../core/resources/Calibration.r") + FileText("../../../core/resources/Alerts.r")
                + FileText("../../../core/resources/Variables.r") + FileText("../../../core/resources/Automation.r")
                + FileText("../MeasurePro.r"),
            quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        UseResFile(resources);
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        // A document without its window has no calibration of its own.
        calibration = std::make_unique<CCalibration>(Doc()->GetPanorama());
        Doc()->GetPanorama()->SetCalibration(calibration.get());
    }
    void TearDown() override
    {
        Doc()->GetPanorama()->SetCalibration(nullptr);
        calibration.reset();
        document.reset();
        for (CColDefList& list : definitions)
            list.DisposeItems();
    }

    CBenchMainDocument* Doc() const { return document->document.get(); }

    // A layer of that image, on top and current.
    CLayer* AddLayer(CGWorld* image, const char* name = "layer")
    {
        Str255 title;
        CopyCStringToPascal(name, title);
        CLayer* layer = Doc()->GetLayerManager()->AddNewLayer(kImageLayer, 8, title, true);
        CGWorld* old = layer->GetImage();
        layer->SetLayerImage(image);
        delete old;
        return layer;
    }

    // The built-in columns of table kind 0 (lines), 1 (areas) or 2 (points).
    CColDefList* BuiltInColumns(int kind)
    {
        if (definitions[kind].GetNumItems() == 0)
            column_resources::ReadColsFromResource(&definitions[kind], short(kBase + kind));
        return &definitions[kind];
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    short width = 64, height = 48;
    std::unique_ptr<layer_test::Document> document;
    std::unique_ptr<CCalibration> calibration;
    CColDefList definitions[3];
};

} // namespace measure_test
