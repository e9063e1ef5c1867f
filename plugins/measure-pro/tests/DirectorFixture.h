/*
 * Builds a working measurement module around the base fixture's document and takes it down again
 * after each test. SetUp makes the plug-in record first, then the module on top of it, then
 * fetches the director and adds the layer. Tests feed in measurements through calibration
 * broadcasts, and pass stored blocks through the module's own message dispatch.
 */
#pragma once

// A measurement module with its plug-in record, and the director it gives the fixture's document, whose first
// layer is an 8-bit grey image; the tools' records are broadcast as the calibration sends them.

#include "CAdvMeasurements.h"
#include "CMeasureDirector.h"
#include "MeasureFixture.h"

#include "files/CFileFilterManager.h"
#include "files/LiffPlugInMessages.h"
#include "foundation/MFileSpec.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"

#include <memory>
#include <string>

namespace measure_test {

class DirectorFixture : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        record = std::make_unique<CPlugIn>('aMSR', resources);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor));
        record->Describe(descriptor, MFileSpec(), kBase, 0);
        record->MarkQuitSent();
        module = std::make_unique<CAdvMeasurements>(record.get());
        // The module hears of the document before it is asked for that document's director.
        module->ProviderChanged(nullptr, kDocumentMade, Doc());
        director = module->GetMeasureFromImageDoc(Doc());
        ASSERT_NE(director, nullptr);
        const Rect bounds { 0, 0, height, width };
        layer = AddLayer(new CGWorld(&bounds, 136, nullptr, 0), "first");
    }
    void TearDown() override
    {
        // The document lets go of the director before it is deleted, and the module goes before
        // the record whose pointer it was given.
        Doc()->RemoveDirector(director);
        delete director;
        module.reset();
        record.reset();
        MeasureFixture::TearDown();
    }
    // The length is independent of the end points: by default these lie 10 apart, whatever length
    // says.
    void Line(float length, short endH = 20)
    {
        LineMeasureRecord line {};
        line.start = { 10, 10 };
        line.end = { 10, endH };
        line.length = length;
        calibration->BroadcastChange(kLineMeasured, &line);
    }
    void PointClick(short h)
    {
        PointMeasureRecord point { { 5, h }, 1, 0 };
        calibration->BroadcastChange(kPointMeasured, &point);
    }
    void Area(const Rect& r) { BroadcastArea(*calibration, r); }
    // Returns the data the module put into the block record, in the form that Read takes.
    Handle Block()
    {
        LiffBlockRecord block { { 0, 0, nullptr }, Doc(), nullptr };
        EXPECT_EQ(module->DispatchPlugMessage(kLiffMsgDocumentBlock, &block), noErr);
        EXPECT_EQ(block.block.tag, kMeasureBlockTag);
        return block.block.data;
    }
    void Read(Handle data)
    {
        LiffBlockRecord block { { kMeasureBlockTag, 0, data }, Doc(), nullptr };
        EXPECT_EQ(module->DispatchPlugMessage(kLiffMsgReadBlock, &block), noErr);
    }
    // Lists the items' numbers in list order, each followed by a space: items 1 and 3 give "1 3 ",
    // trailing space included.
    std::string Names(short table)
    {
        std::string all;
        CMeasureList* list = director->GetListByTable(table);
        for (long n = 1; n <= list->GetNumItems(); ++n)
            all += std::to_string(list->NthItem(n)->GetNumber()) + " ";
        return all;
    }

    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CMeasurements> module;
    CMeasureDirector* director = nullptr;
    CLayer* layer = nullptr;
};

} // namespace measure_test
