#pragma once

// Stacks of off-screen images for the projector's tests: 8-bit grey (the system's grey table, index 255 black),
// 32-bit colour, or any depth and table, each slice filled with given pixel values.

#include "image/CGWorld.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <memory>
#include <vector>

namespace projector_test {

constexpr short kGreyTable = 40;

inline Rect BoundsOf(short width, short height)
{
    return Rect { 0, 0, height, width };
}

inline std::unique_ptr<CGWorld> MakeImage(short width, short height, short depth, CTabHandle colours = nullptr)
{
    const Rect bounds = BoundsOf(width, height);
    const bool grey = depth == 8 && !colours;
    if (grey)
        colours = GetCTable(kGreyTable);
    auto image = std::make_unique<CGWorld>(&bounds, depth, colours, 0);
    if (grey)
        DisposeCTable(colours);
    return image;
}

// A stack whose slices own their images; List() is the source a projector borrows.
class Stack {
public:
    template <typename Value>
    void Add(short width, short height, short depth, const std::vector<Value>& values, CTabHandle colours = nullptr)
    {
        Add(MakeImage(width, height, depth, colours));
        imageops_test::SetValues(*images.back(), values);
    }
    void Add(std::unique_ptr<CGWorld> image)
    {
        images.push_back(std::move(image));
        list->Add(images.back().get());
    }
    CPtrArray<CGWorld>* List() { return list.get(); }

private:
    std::vector<std::unique_ptr<CGWorld>> images;
    std::unique_ptr<CPtrArray<CGWorld>> list = std::make_unique<CPtrArray<CGWorld>>();
};

} // namespace projector_test
