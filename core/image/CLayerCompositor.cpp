/*
 * Draws a whole stack of layers onto the current port in one call. It first checks that the port
 * and every layer qualify, then opens a drawing pass on each layer and gathers its bits, mode and
 * colours into one record. The passes stay open until the combined copy is done, since the records
 * refer to the layers' own images.
 */
#include "image/CLayerCompositor.h"

#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/quickdraw/StackedCopy.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>

bool CLayerCompositor::CanComposite(const std::vector<CLayer*>& layers)
{
    return !layers.empty() && toolbox::PortTakesStackedCopies()
        && std::all_of(layers.begin(), layers.end(), [](const CLayer* layer) { return layer->RendersAsCopy(); });
}

bool CLayerCompositor::Composite(const std::vector<CLayer*>& layers, const Rect& source, const Rect& destination)
{
    if (!CanComposite(layers))
        return false;
    // Opening a pass sets the port's colours to the layer's.
    CDrawingEnvironment environment;
    RGBColor portOp;
    GetPortOpColor(toolbox::CurrentPort(), &portOp);
    std::vector<CLayer*> opened;
    // Runs on every way out, a throw included, and closes just the passes that did open.
    ScopeGuard finish([&] {
        for (CLayer* layer : opened)
            layer->FinishDrawing();
    });
    std::vector<toolbox::StackedBits> stack;
    for (CLayer* layer : layers) {
        // A layer whose image cannot be had draws nothing, as it would by itself.
        if (!layer->PrepareToDrawFromImage())
            continue;
        opened.push_back(layer);
        toolbox::StackedBits bits;
        bits.bits = layer->GetImage()->GetPortBits();
        bits.mode = short(layer->GetTransferMode() & ~ditherCopy);
        layer->GetCopyBitsColours(&bits.fore, &bits.back);
        // A layer without a weight blends with the op colour the port had on entry.
        if (!layer->GetOpacityWeight(&bits.op))
            bits.op = portOp;
        stack.push_back(bits);
    }
    if (!stack.empty())
        toolbox::CopyStackToPort(stack.data(), int(stack.size()), source, destination);
    return true;
}
