// The sentences that describe each task in the runner's sequence.

#include "CMacroTasks.h"

#include "shared/entry/TaskTexts.h"

#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "foundation/MFileSpec.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Appearance.h"

#include <cstring>
#include <optional>

namespace {

// The parameter's text as it shows: the variable's name or the typed expression.
std::string Shown(const CParamList* params, short id)
{
    // A missing parameter list and an unknown ID both end as empty text, so callers have one case
    // to handle, which OrNone turns into a word.
    const CParameter* parameter = params ? params->FindByParamID(id) : nullptr;
    return parameter ? std::string(parameter->valueText.View()) : std::string();
}

// Used for output variables, where empty text means that no variable has been picked.
std::string OrNone(std::string text)
{
    return text.empty() ? "None" : text;
}

std::string Stripped(const CParamList* params, short id)
{
    return ParameterText(params, id, std::string());
}

// Replaces %count down to %1, so that "%1" never takes the start of "%10".
std::string Fill(std::string sentence, const std::vector<std::string>& values)
{
    // The counter is unsigned, so the loop ends at 1 and indexes with n - 1; counting down to 0
    // with n >= 0 would wrap round and not stop.
    for (size_t n = values.size(); n >= 1; --n)
        ReplaceFirst(sentence, "%" + std::to_string(n), values[n - 1]);
    return sentence;
}

// Links the clauses with " and " after the start. Two clauses A and B give "For the current layer,
// A and B". Without clauses the start is dropped too, because a sentence that begins and says
// nothing would be worse than an empty description.
std::string Joined(const std::string& start, const std::vector<std::string>& clauses)
{
    if (clauses.empty())
        return std::string();
    std::string text = start;
    for (size_t n = 0; n < clauses.size(); ++n)
        text += (n ? " and " : "") + clauses[n];
    return text;
}

// The folder of the open task's record, its full path shortened in the middle to fit 552 pixels.
std::string FolderPath(Handle data)
{
    const FSSpec folder = CMacroTasks::StoredFolder(data);
    // Name and parent ID both zero is how StoredFolder reports a damaged record; the path is then
    // empty.
    if (folder.name[0] == 0 && folder.parID == 0)
        return std::string();
    // A folder that has since been moved or deleted also gives an empty path, since a path is
    // asked for only when the folder exists.
    MFileSpec spec(folder);
    const std::string path = spec.DoesExist() ? spec.GetPathName() : std::string();
    constexpr short kPathWidth = 552;
    Str255 shown;
    // TruncString works on a Pascal string in place and measures in the font of the current port.
    // Byte 0 holds the length after shortening, so the result is read from byte 1 for that many
    // characters.
    CBetterString(path.c_str()).GetPStr(shown);
    TruncString(kPathWidth, shown, truncMiddle);
    return std::string(reinterpret_cast<const char*>(shown + 1), shown[0]);
}

// Indexed by the stored mode minus one, so the order must stay that of modes 1 to 4. The last
// entry also serves for modes outside that range.
constexpr const char* kViewModes[] = { "first layer", "next layer", "previous layer", "most recent layer" };
// Entry n - 1 labels parameter n. The loop in VariableDescription runs to 13, so a field added
// here needs that limit raised and a parameter with the matching ID.
constexpr const char* kCaldrisFields[]
    = { "Keywords", "Channel", "Timepoint", "Microscope", "Camera", "Wavelength", "Z Position", "Z Step", "Created by",
          "Supervisor Name", "Description", "Microscope Serial No", "Microscope Objective" };

} // namespace

// The menu argument is an offset, and the resource base is added here. The cast is needed because
// this method is const while MenuItemText is handed a non-const module.
std::string CMacroTasks::MenuText(short menu, short item) const
{
    return MenuItemText(const_cast<CMacroTasks*>(this), short(gRB + menu), item);
}

// Asks for the layer sentence first and takes an empty answer as "not one of mine". A layer task
// with no clause chosen, such as get information with no box ticked, also goes on to
// VariableDescription, whose default case leaves it empty.
std::string CMacroTasks::Description(taskSetupRec* setup) const
{
    const std::string layers = LayerDescription(setup, setup->settings);
    return layers.empty() ? VariableDescription(setup, setup->settings) : layers;
}

// A record that is missing or too short leaves bytes null. Each case that reads the record must
// test for that and then describe the defaults or leave the clause out.
std::string CMacroTasks::LayerDescription(taskSetupRec* setup, Handle settings) const
{
    const CParamList* params = setup->params;
    const long taskNumber = setup->header[0];
    Handle data = UsableData(settings, taskNumber);
    const UInt8* bytes = data ? reinterpret_cast<const UInt8*>(*data) : nullptr;
    switch (taskNumber) {
    case kTaskViewLayer: {
        const short mode = bytes ? short(toolbox::LoadBE16(bytes)) : 1;
        // Modes 1 to 4 pick entries 0 to 3. A damaged mode such as 0 or 7 picks entry 3 and does
        // not read outside the table.
        std::string text = Fill(
            "In the targetted image document, view the %1", { kViewModes[mode >= 1 && mode <= 4 ? mode - 1 : 3] });
        // Byte 2 switches the property search on, and bytes 4 and 5 hold the menu item of the
        // property, high byte first: 00 02 is item 2, the ID. DoViewLayer reads the same places.
        if (bytes && bytes[2]) {
            const std::string wanted = Shown(params, 1);
            text += Fill(" with the property \"%1 is %2\"",
                { MenuText(kMacroLayerPropertyMenu, short(toolbox::LoadBE16(bytes + 4))),
                    wanted.empty() ? "\"\"" : wanted });
        }
        return text;
    }
    case kTaskNewLayer: {
        std::string text = Fill("Create a new layer with the name \"%1\"", { Stripped(params, 1) });
        // No record counts as "bring to the top", the same default that DoNewLayer applies.
        if (!bytes || bytes[0])
            text += ". Bring the new layer to the top.";
        return text;
    }
    case kTaskGetInfo: {
        static const char* clauses[] = { "put the name into \"%1\"", "put the ID into \"%1\"",
            "put the sort position into \"%1\"", "put the type into \"%1\"", "put the relative time into \"%1\"" };
        std::vector<std::string> chosen;
        // Five flag bytes stand in a row: byte n - 1 switches on clause n - 1, which names
        // parameter n. With flags 1, 0, 1, 0, 0 the sentence covers the name and the sort
        // position.
        for (short n = 1; bytes && n <= 5; ++n)
            if (bytes[n - 1])
                chosen.push_back(Fill(clauses[n - 1], { OrNone(Shown(params, n)) }));
        return Joined("For the current layer, ", chosen);
    }
    case kTaskSetInfo: {
        std::vector<std::string> chosen;
        if (bytes && bytes[0])
            chosen.push_back(Fill("set the name to \"%1\"", { Stripped(params, 1) }));
        static const char* clauses[] = { "set the opacity to \"%1\"", "set the LUT to \"%1\"" };
        // Bits 0 and 1 of byte 1 belong to parameters 2 and 3, hence n + 2. A value of 0x03 gives
        // both the opacity and the LUT clause.
        for (short n = 0; bytes && n < 2; ++n)
            if (bytes[1] & (1 << n))
                chosen.push_back(Fill(clauses[n], { Stripped(params, short(n + 2)) }));
        if (bytes && (bytes[1] & 0x08))
            chosen.push_back(Fill("set the relative time to \"%1\"", { Stripped(params, 4) }));
        // The type is a menu choice kept in the record, not a parameter. Its two bytes are stored
        // low byte first, unlike the big-endian modes of other tasks: 05 00 is item 5. DoSetInfo
        // decodes it the same way.
        if (bytes && (bytes[1] & 0x04))
            chosen.push_back(
                Fill("set the type to \"%1\"", { MenuText(kMacroLayerTypeMenu, short(bytes[4] | (bytes[5] << 8))) }));
        if (bytes && bytes[2])
            chosen.push_back(Fill("set the background to \"%1\"", { MenuText(kMacroBackgroundMenu, bytes[3]) }));
        return Joined("For the current layer, ", chosen);
    }
    case kTaskLayerCount:
        return Fill("Put the layer count into \"%1\"", { OrNone(Shown(params, 1)) });
    case kTaskWavelengthLUT:
        return Fill("Apply a LUT corresponding to the wavelength \"%1\" to the current layer of the targetted document",
            { Shown(params, 1) });
    case kTaskOpenDocument: {
        const short mode = bytes ? short(toolbox::LoadBE16(bytes)) : 1;
        // Mode 4 is the one that opens by name, from parameter 5 and the stored folder. Other
        // modes, and a missing record, are described as asking.
        std::string text = mode == 4 ? Fill("Open an image document with the name \"%1\" in the folder \"%2\"",
                               { Stripped(params, 5), FolderPath(data) })
                                     : "Open an image document asking for a name";
        if (bytes && bytes[2])
            text += ". Target image window when opened.";
        return text;
    }
    case kTaskROIToBinary:
        return Fill("Make the current ROI of the targetted document into a new binary layer called \"%1\"",
            { Shown(params, 1) });
    case kTaskWavelengthLUTSelected:
        return Fill("Apply a LUT corresponding to the wavelength \"%1\" to the selected layers of the current document",
            { Shown(params, 1) });
    case kTaskCloneCurrentLayer: {
        const std::string suffix = Shown(params, 1);
        return Fill("Append \"%1\" on the end of the current layers name", { suffix.empty() ? "copy" : suffix });
    }
    default:
        return std::string();
    }
}

std::string CMacroTasks::VariableDescription(taskSetupRec* setup, Handle settings) const
{
    const CParamList* params = setup->params;
    const long taskNumber = setup->header[0];
    Handle data = UsableData(settings, taskNumber);
    const UInt8* bytes = data ? reinterpret_cast<const UInt8*>(*data) : nullptr;
    switch (taskNumber) {
    case kTaskSetUserData:
        return Fill(
            "Add the result of the expression \"%1\" to the current layer as an item of user data called \"%2\"",
            { Stripped(params, 1), Stripped(params, 2) });
    case kTaskGetUserData:
        return Fill("Get an item of user data called \"%1\" from the current layer and put it in the variable \"%2\"",
            { Stripped(params, 1), OrNone(Stripped(params, 2)) });
    case kTaskInput: {
        std::string text = Fill(
            "Ask the user \"%1\" and put the answer in \"%2\".", { Stripped(params, 1), OrNone(Shown(params, 2)) });
        // A set first byte, or no record, takes the default answer from the output variable;
        // otherwise parameter 3 supplies it.
        if (!bytes || bytes[0])
            return text + " Use output variable as the default answer.";
        return text + Fill(" Use \"%1\" as the default answer.", { Shown(params, 3) });
    }
    case kTaskGetAutoTime:
        return Fill("Put the Rozezezaz time in seconds into \"%1\"", { OrNone(Shown(params, 1)) });
    case kTaskKeyWait: {
        if (!bytes || toolbox::LoadBE16(bytes) != 2)
            return "Wait until any key is pressed";
        // The key name is a Pascal string with its length in byte 4 and its text from byte 5. The
        // longest one, 255 characters, ends before offset 260 and so stays inside the 262 bytes
        // that UsableData has checked.
        std::string name(reinterpret_cast<const char*>(bytes + 5), bytes[4]);
        // Key names may carry a leading space for display. For a name of spaces alone the first
        // erase empties it; the second search then finds nothing, its result plus one wraps to 0,
        // and erasing from 0 does no harm.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        return Fill("Wait until %1 is pressed", { Fill("the key \"%1\"", { name }) });
    }
    case kTaskCopyVariable:
        return Fill("Copy the result of the expression \"%1\" to the clipboard", { Stripped(params, 1) });
    case kTaskPasteVariable:
        return Fill("Copy the contents of the clipboard into the variable \"%1\"", { OrNone(Shown(params, 1)) });
    case kTaskSetMultipleUserData:
    case kTaskGetMultipleUserData: {
        const bool set = taskNumber == kTaskSetMultipleUserData;
        std::string sentence = set ? "Set the following Caldris data: " : "Put ";
        std::vector<std::string> values;
        // The sentence is first built with numbered places and filled in one go afterwards. For n
        // = 2 the set form adds ": Channel = "%2"", the get form ": Channel into "%2"".
        for (short n = 1; n <= 13; ++n) {
            sentence += std::string(n > 1 ? ": " : "") + kCaldrisFields[n - 1] + (set ? " = \"%" : " into \"%")
                + std::to_string(n) + "\"";
            values.push_back(set ? Stripped(params, n) : OrNone(Stripped(params, n)));
        }
        return Fill(sentence, values);
    }
    default:
        return std::string();
    }
}
