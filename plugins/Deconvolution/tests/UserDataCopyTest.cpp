// The descriptive user data a result layer takes from its source: exactly the thirteen keys.

#include "shared/entry/MCaldrisUserDataUtils.h"

#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CVariableList.h"
#include "image/CLayer.h"
#include "image/tests/LayerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Lists the names in the order the layer keeps them, which lets the test compare whole lists. A
// layer without user data gives an empty list; the items count from 1.
std::vector<std::string> NamesOf(const CLayer& layer)
{
    std::vector<std::string> names;
    if (CVariableList* data = layer.GetUserData())
        for (long n = 1; n <= data->GetNumItems(); ++n)
            names.emplace_back(data->NthItem(n)->GetName().View());
    return names;
}

void Attach(CLayer& layer, const std::string& name, const std::string& value)
{
    layer.AttachUserData(
        new CStringVariable(CBetterString(name.c_str()), nullptr, kVarOwnedByDocument, CBetterString(value.c_str())));
}

TEST(UserDataCopy, CopiesExactlyTheThirteenKeys)
{
    layer_test::Document document;
    CLayer* source = document.Add(new CLayer(document.Manager(), kImageLayer, 8 | 0x80));
    CLayer* result = document.Add(new CLayer(document.Manager(), kImageLayer, 8 | 0x80));
    const std::vector<std::string> keys = { "MicroscopeObjective", "Keywords", "Channel", "Timepoint", "Microscope",
        "Camera", "Wavelength", "ZPosition", "ZStep", "CreatedBy", "SupervisorName", "Description",
        "MicroscopeSerialNo" };
    // Near misses that must stay behind: another case, a trailing blank and, in the loop below,
    // each key with an X added. A match that ignored case or compared only the beginning would let
    // one through.
    Attach(*source, "camera", "lower case");
    Attach(*source, "Camera ", "trailing blank");
    for (const std::string& key : keys) {
        // One key holds a number instead of a string, so a copy that turned everything into text
        // would be noticed.
        if (key == "Wavelength")
            source->AttachUserData(new CFloatVariable(CBetterString("Wavelength"), nullptr, kVarOwnedByDocument, 520.0));
        else
            Attach(*source, key, key + " value");
        Attach(*source, key + "X", "longer");
    }
    // Already on the result and not among the keys, so it has to survive the copying.
    Attach(*result, "Exposure", "kept");

    MCaldrisUserDataUtils::CopyCaldrisUserData(*source, *result);
    // A layer's user data are kept in name order.
    std::vector<std::string> expected = { "Exposure" };
    // One kept name and thirteen copied ones, fourteen in all, sorted to match the layer's order.
    expected.insert(expected.end(), keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesOf(*result), expected);
    EXPECT_EQ(result->GetUserDataByName(CBetterString("Camera"))->GetAsCString().View(), "Camera value");
    EXPECT_EQ(result->GetUserDataByName(CBetterString("Wavelength"))->GetAsDouble(), 520.0);
    // The copies are the result's own.
    EXPECT_NE(result->GetUserDataByName(CBetterString("Keywords")), source->GetUserDataByName(CBetterString("Keywords")));
    // Copying takes nothing from the source: 2 near misses, 13 keys and 13 longer names make 28.
    EXPECT_EQ(source->GetUserData()->GetNumItems(), 2 + 2 * 13);

    // A source without user data leaves the result as it was.
    CLayer* bare = document.Add(new CLayer(document.Manager(), kImageLayer, 8 | 0x80));
    // The result still holds its fourteen names, so earlier copies are not cleared.
    MCaldrisUserDataUtils::CopyCaldrisUserData(*bare, *result);
    EXPECT_EQ(NamesOf(*result), expected);
}

} // namespace
