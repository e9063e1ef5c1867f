// A plug-in for the host's tests that takes part in LIFF files and offers a save filter of the older protocol
// (see LiffProbeMessages.h).

#include "files/CLiffImageDataFile.h"
#include "files/LiffPlugInMessages.h"
#include "image/CLayer.h"
#include "plugin-host/PlugInInterface.h"
#include "plugin-host/SaveFilterRegistry.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"

#include "LiffProbeMessages.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Shared by all messages to the plug-in. It grows until kProbeClearTrace empties it; reading it
// leaves it as it is.
std::string sTrace;

std::string NameOf(CLayer* layer)
{
    if (!layer)
        return "-";
    Str255 name;
    layer->GetLayerName(name);
    // The first byte of the name is its length and the text follows without a terminator.
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

Handle HandleOf(const std::string& text)
{
    // The handle holds just the characters, with no closing zero, so its size is the text's
    // length. Null comes back when memory runs out.
    Handle handle = NewHandle(Size(text.size()));
    if (handle)
        std::memcpy(*handle, text.data(), text.size());
    return handle;
}

short AddBlock(LiffBlockRecord* record, bool layer)
{
    CLayer* current = record->file->GetBlockLayer();
    // A layer block needs a current layer and a document block needs none; when the two disagree,
    // 1 is returned and the record stays untouched.
    if (layer != (current != nullptr))
        return 1;
    record->block.tag = SInt16(layer ? kProbeLayerTag : kProbeNotesTag);
    record->block.subID = SInt16(layer ? current->GetLayerID() : 1);
    // The new handle is left in the record for the caller.
    record->block.data = HandleOf(layer ? "layer " + NameOf(current) : std::string(kProbeNotes));
    return noErr;
}

short TakeBlock(const LiffBlockRecord* record)
{
    UInt16 tag = UInt16(record->block.tag);
    // Blocks with other tags are declined with 1 and leave no line in the trace.
    if (tag != kProbeLayerTag && tag != kProbeNotesTag)
        return 1;
    Handle data = record->block.data;
    // A block of layer 3 named Sky gives "take 70 3 Sky layer Sky". The length comes from the
    // handle's size because the data has no terminator.
    sTrace += "take " + std::to_string(tag) + " " + std::to_string(record->block.subID) + " "
        + NameOf(record->file->GetBlockLayer()) + " " + std::string(*data, size_t(GetHandleSize(data))) + "\n";
    return noErr;
}

// The path of the file, made when missing.
std::string PathOf(const FSSpec& spec)
{
    FSRef ref;
    // A reference can be made only to a file that exists, so a first failure creates the file and
    // tries again. Any failure gives an empty path, which Save then cannot open and answers with
    // ioErr.
    if (FSpMakeFSRef(&spec, &ref) != noErr
        && (FSpCreate(&spec, 'Epsl', kProbeSaveType, 0) != noErr || FSpMakeFSRef(&spec, &ref) != noErr))
        return {};
    UInt8 path[1024];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr)
        return {};
    return reinterpret_cast<char*>(path);
}

short Save(FSSaveRequest* request)
{
    std::string name(reinterpret_cast<const char*>(request->spec.name + 1), request->spec.name[0]);
    // This test for the start of the name comes before PathOf, which would create the file; a
    // refused one is therefore never made.
    if (name.rfind("refuse", 0) == 0)
        return kProbeSaveRefused;
    FILE* file = std::fopen(PathOf(request->spec).c_str(), "w");
    if (!file)
        return ioErr;
    std::fprintf(file, "option %d words %u %u %u %u\n", int(request->option), unsigned(request->extra[0]),
        unsigned(request->extra[1]), unsigned(request->extra[2]), unsigned(request->extra[3]));
    std::fclose(file);
    // Set after the line is written, so the file shows the fourth word as it was received.
    request->extra[3] = kProbeSavedWord;
    return noErr;
}

short RegisterSaveFilter(CPlugIn* plugIn, PlugInCallbackProc callback)
{
    // Static, so the address passed below stays valid after this function returns. The first
    // element, 12, is the length of the text.
    static unsigned char name[] = { 12, 'P', 'r', 'o', 'b', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't' };
    long params[4] = { long(kProbeSaveType), reinterpret_cast<long>(plugIn), reinterpret_cast<long>(name), 0 };
    long result = 0;
    return callback(28, 4, params, &result);
}

} // namespace

extern "C" __attribute__((visibility("default"))) short PluginEntryPoint(
    short message, CPlugIn* plugIn, CModule*, PlugInCallbackProc callback, void* data)
{
    switch (message) {
    // The plug-in starts without a module: it hands back null and still reports success.
    case kPlugMsgStartUp:
        *static_cast<CModule**>(data) = nullptr;
        return noErr;
    case kLiffMsgLayerBlock:
    case kLiffMsgDocumentBlock:
        return AddBlock(static_cast<LiffBlockRecord*>(data), message == kLiffMsgLayerBlock);
    case kLiffMsgStartRead:
        sTrace += "start " + std::to_string(static_cast<const LiffFileHeader*>(data)->version) + "\n";
        return noErr;
    case kLiffMsgReadBlock:
        return TakeBlock(static_cast<const LiffBlockRecord*>(data));
    case kLiffMsgWriteResources:
    case kLiffMsgReadResources:
        sTrace += message == kLiffMsgWriteResources ? "resources write\n" : "resources read\n";
        // The trace line is added even when the resource file is 0 and the answer is paramErr.
        return static_cast<LiffResourceRecord*>(data)->resFile != 0 ? short(noErr) : short(paramErr);
    case kPlugMsgGatherSaveFilters:
        return RegisterSaveFilter(plugIn, callback);
    case kPlugMsgFSSaveRequest:
        return Save(static_cast<FSSaveRequest*>(data));
    case kPlugMsgFSSaveOptions: {
        auto* request = static_cast<FSSaveOptionsRequest*>(data);
        // The type is unpacked from its highest byte down, so 'PrbF' reads in that order; the
        // fifth char ends the string.
        char type[5] = { char(request->type >> 24), char(request->type >> 16), char(request->type >> 8),
            char(request->type), 0 };
        sTrace += std::string("options ") + type + " "
            + std::string(reinterpret_cast<const char*>(request->name + 1), request->name[0]) + "\n";
        request->option += 5;
        return noErr;
    }
    case kProbeTrace:
        // A longer trace is cut to 4095 characters and the closing zero, so it always fits the
        // caller's buffer.
        std::snprintf(static_cast<char*>(data), size_t(kProbeTraceSize), "%s", sTrace.c_str());
        return noErr;
    case kProbeClearTrace:
        sTrace.clear();
        return noErr;
    // Messages not handled above succeed without touching their data.
    default:
        return noErr;
    }
}
