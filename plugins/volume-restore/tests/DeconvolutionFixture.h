#pragma once

// The world of the module and dialog tests: the plug-in's resources compiled with the framework's, its module on a
// plug-in record of the tests' own, and an image document holding a small bead stack: blurred points of light,
// one 8-bit grey layer per plane.

#include "CIterativeDeconvolution.h"
#include "CIterativeDeconvolutionDlg.h"
#include "XFFTVolume.h"
#include "memory/XLock.h"

#include "controls/CValidatedText.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace decon_test {

constexpr short kBase = 17500;

inline std::string FileText(const std::string& relative)
{
    std::ifstream in(quorvex_test::TestDataPath(relative));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The brightness of plane z of a stack of beads blurred in x, y and z, at most top.
inline std::vector<double> BeadPlane(int width, int height, int z, int depth, double top)
{
    struct Bead {
        double x, y, z, brightness;
    };
    const Bead beads[] = { { 5, 5, 0.4, 1.0 }, { 11, 9, 0.6, 0.7 }, { 4, 12, 0.5, 0.5 } };
    std::vector<double> values(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double v = 0.05;
            for (const Bead& bead : beads) {
                const double dz = (double(z) / std::max(1, depth - 1) - bead.z) * 4;
                const double r2 = (x - bead.x) * (x - bead.x) + (y - bead.y) * (y - bead.y);
                v += bead.brightness * std::exp(-r2 / (2.0 * (1.5 + dz * dz))) / (1 + dz * dz);
            }
            values[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::min(1.0, v) * top;
        }
    return values;
}

using TestDeconvolution = layer_test::ResultDocumentsKept<CIterativeDeconvolution>;

class DeconvolutionFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("decon-resources"), "decon-resources",
            FileText("../../../core/resources/Alerts.r") + FileText("../../../core/resources/SettingSaver.r")
                + FileText("../../../core/resources/Progress.r") + FileText("../VolumeRestore.r"),
            quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        ClearPreferences();
        toolbox::ForgetLastAlert();
        record = std::make_unique<CPlugIn>(OSType('vrST'), resources);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor));
        record->Describe(descriptor, MFileSpec(), kBase, 0);
        record->MarkQuitSent();
        module = std::make_unique<TestDeconvolution>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
    }
    void TearDown() override
    {
        dialog.reset();
        module.reset();
        record.reset();
        document.reset();
        toolbox::DisposeAllWindows();
        ClearPreferences();
    }

    CLayerManager* Manager() const { return document->Manager(); }

    // A selected image layer below the document's others: 8-bit grey (depth 8), deep grey (128 + bits) or of another
    // depth, filled with plane z of the bead stack.
    CLayer* AddLayer(const std::string& name, short depth, int z = 0, int planes = 1)
    {
        const bool deep = depth > 128;
        auto* layer = new CLayer(Manager(), kImageLayer, short(depth == 8 ? 8 | 0x80 : depth));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name.c_str()));
        layer->GetTimeStamp()->SetMicroseconds(SInt64(1000 + z));
        layer->Select();
        const std::vector<double> plane = BeadPlane(width, height, z, planes, depth == 8 ? 255 : deep ? 4095 : 255);
        if (depth == 8) {
            std::vector<UInt8> values;
            for (double v : plane)
                values.push_back(UInt8(255 - int(v)));
            imageops_test::SetValues(*layer->GetImage(), values);
        } else if (deep) {
            std::vector<UInt16> values;
            for (double v : plane)
                values.push_back(UInt16(v));
            imageops_test::SetValues(*layer->GetImage(), values);
        }
        return layer;
    }
    // A stack of n planes named "z1" (top) to "zn".
    std::vector<CLayer*> AddStack(int n, short depth = 8)
    {
        std::vector<CLayer*> layers;
        for (int z = 0; z < n; ++z)
            layers.push_back(AddLayer("z" + std::to_string(z + 1), depth, z, n));
        return layers;
    }

    CIterativeDeconvolutionDlg& Open()
    {
        dialog.reset();
        dialog
            = std::make_unique<CIterativeDeconvolutionDlg>(kBase, document->document.get(), document->document.get());
        return *dialog;
    }
    void SetField(short item, double value)
    {
        auto* field = dynamic_cast<CValidatedText*>(dialog->FindViewByID(item));
        ASSERT_NE(field, nullptr) << item;
        field->SetFPValue(value);
        dialog->ProviderChanged(field, kValidatedTextChanged, nullptr);
    }
    void Start() { dialog->DoCommand(kBase + kStartStopCommand); }
    // One idle step, and the set-up or iteration it started run to its end and taken.
    void Step()
    {
        dialog->Dawdle(nullptr);
        while (dialog->IsWorking()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            dialog->Dawdle(nullptr);
        }
    }
    // Steps until the run stops (at most limit); answers how many iterations ran.
    int RunToStop(int limit = 40)
    {
        const unsigned long before = dialog->GetDeconvolver().GetCompletedIterations();
        int steps = 0;
        do {
            Step();
            ++steps;
        } while (dialog->IsRunning() && steps < limit);
        return int(dialog->GetDeconvolver().GetCompletedIterations() - before);
    }
    std::vector<float> ResultPlane(long layer) const
    {
        const XFFTVolume& volume = *dialog->GetResultVolume();
        std::vector<float> plane(std::size_t(width) * std::size_t(height));
        volume.CopyFromPlane(plane.data(), std::size_t(width), std::size_t(height), 0, 0, 0, 0, layer + 6);
        return plane;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    short width = 16, height = 16;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<TestDeconvolution> module;
    std::unique_ptr<layer_test::Document> document;
    std::unique_ptr<CIterativeDeconvolutionDlg> dialog;
};

} // namespace decon_test
