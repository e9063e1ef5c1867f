#pragma once

// What the LIFF and save-filter probe of the host's tests does and answers.
//
// LIFF: after each layer it adds a block of tag kProbeLayerTag, sub-id the layer's number, holding "layer " and
// the layer's name; at the end of the document one of tag kProbeNotesTag, sub-id 1, holding kProbeNotes. It takes
// blocks of those two tags when they are offered and no others. Each LIFF message it gets is noted as a line of
// its trace: "start <version>", "take <tag> <sub-id> <layer name or -> <data>", "resources write" and
// "resources read".
//
// Save filters: at message 21 it registers a filter of type kProbeSaveType named "Probe format". Message 22
// writes into the file it is given the line "option <option> words <w0> <w1> <w2> <w3>" and sets the fourth
// word to kProbeSavedWord; a file whose name starts with "refuse" is not written and answers kProbeSaveRefused.
// Message 24 notes "options <type> <name>" and raises the option value by 5.
enum : short {
    kProbeTrace = 720, // data: a char buffer of kProbeTraceSize bytes set to the trace, lines ended by '\n'
    kProbeClearTrace = 721
};
enum : long { kProbeTraceSize = 4096 };
enum : UInt16 { kProbeLayerTag = 70, kProbeNotesTag = 75 };
enum : OSType { kProbeSaveType = 'PrbF' };
enum : UInt32 { kProbeSavedWord = 4242 };
enum : short { kProbeSaveRefused = -4343 };
#define kProbeNotes "notes of the whole document"
