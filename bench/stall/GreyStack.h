/*
 * Fills a layer manager with numbered, selected grey layers whose values are 255 outside a sphere
 * and random inside it; the fixed seed gives the same noise in every run.
 */
#pragma once

// The stack the dialogs' stall rows run on: grey layers of noise inside a sphere on black, all selected.

#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "imageops/tests/ImageOpsTestSupport.h"

#include <random>
#include <string>
#include <vector>

inline void AddGreyStack(CLayerManager& manager, short width, short height, int planes)
{
    std::mt19937 random(17);
    for (int z = 0; z < planes; ++z) {
        auto* layer = new CLayer(&manager, kImageLayer, short(8 | kGreyDepthFlag));
        manager.AddLayer(layer);
        layer->SetLayerName(CBetterString(("z" + std::to_string(z + 1)).c_str()));
        layer->Select();
        std::vector<UInt8> values(std::size_t(width) * std::size_t(height), 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Depth is scaled to the height: with height 100 and 10 planes, z 0 gives dz -50,
                // whose square 2500 is over the limit of 2000, so that plane has no noise.
                const long dx = x - width / 2, dy = y - height / 2, dz = long(z - planes / 2) * height / planes;
                if (dx * dx + dy * dy + dz * dz < long(height) * height / 5)
                    values[std::size_t(y) * std::size_t(width) + std::size_t(x)] = UInt8(random());
            }
        imageops_test::SetValues(*layer->GetImage(), values);
    }
}
