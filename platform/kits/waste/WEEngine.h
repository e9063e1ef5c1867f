#pragma once

// One engine: the text, its style runs, its paragraphs' alignments, its lines, the selection, the last action
// for undo, and the settings and callbacks of the caller.

#include "kits/waste/WELineLayout.h"

#include <string>
#include <vector>

struct WEAlignment {
    SInt32 start; // a paragraph's start; the paragraphs up to the next entry's have this alignment
    FourCharCode tag;
};

// What undoing the last action puts back: [start, start + length) becomes text and runs again.
struct WEUndoRecord {
    WEActionKind kind = weAKNone;
    SInt32 start = 0;
    SInt32 length = 0;
    std::string text;
    std::vector<WERun> runs;
    bool redo = false;
};

class WEEngine {
public:
    WEEngine(const WELongRect& dest, const WELongRect& view, UInt32 features);
    WEEngine(const WEEngine&) = delete;
    WEEngine& operator=(const WEEngine&) = delete;

    bool Feature(SInt16 feature) const { return (mFeatures >> feature) & 1; }
    SInt16 SetFeature(SInt16 feature, SInt16 action);

    const std::string& Text() const { return mText; }
    SInt32 Length() const { return SInt32(mText.size()); }
    SInt32 Clamp(SInt32 offset) const { return offset < 0 ? 0 : (offset > Length() ? Length() : offset); }
    const WEStyleRuns& Runs() const { return mRuns; }
    WELineLayout& Lines() { return mLayout; }
    WETextMeasurer& Measurer() { return mMeasurer; }

    // Replaces [start, end) by text styled by runs (empty: the style before start; the null style when typing
    // there was given one), as an action of kind (weAKNone: not undoable); the caret goes after the text.
    void Replace(SInt32 start, SInt32 end, const std::string& text, const std::vector<WERun>& runs, WEActionKind kind);
    // Changes the character style of [start, end) as one undoable action.
    void ChangeStyle(SInt32 start, SInt32 end, const std::function<void(WERunStyle&)>& change);
    // Gives [start, end) the styles of runs (starts counted from start), objects kept, as one undoable action.
    void Restyle(SInt32 start, SInt32 end, const std::vector<WERun>& runs);
    // Moves [start, end) to the offset to (outside it) as one undoable drag; the moved text is selected.
    void Move(SInt32 start, SInt32 end, SInt32 to);
    // Typing a character at the selection or deleting one before or after it, as part of the typing sequence.
    void Type(char c);
    void DeleteKey(bool forward);
    bool IsTyping() const { return mTyping; }
    // Inline input: the input method's text takes the place of the active input area (the selection when no
    // session is going on) within the typing sequence; its first fixLength bytes are confirmed and leave the area,
    // and the session ends when nothing is left in it.
    void UpdateInput(const std::string& text, SInt32 fixLength);
    // Confirms the active area as it stands.
    void StopInput() { mInputStart = mInputEnd = -1; }
    bool InInput() const { return mInputStart >= 0; }
    SInt32 InputStart() const { return mInputStart; }
    SInt32 InputEnd() const { return mInputEnd; }
    void EndTyping() { mTyping = false; }
    OSErr Undo();
    const WEUndoRecord& LastAction() const { return mUndo; }
    UInt32 ModCount() const { return mModCount; }

    FourCharCode AlignmentAt(SInt32 offset) const;
    void SetAlignment(SInt32 start, SInt32 end, FourCharCode tag);
    WERunStyle TypingStyle() const;
    void SetNullStyle(const WERunStyle& style);

    SInt32 SelStart() const { return mSelStart; }
    SInt32 SelEnd() const { return mSelEnd; }
    void Select(SInt32 start, SInt32 end);

    WELongRect dest;
    WELongRect view;
    void* refCon = nullptr;
    GrafPtr port = nullptr;
    WEClickLoopProcPtr clickLoop = nullptr;
    WEPreUpdateProcPtr preUpdate = nullptr;
    WEPostUpdateProcPtr postUpdate = nullptr;
    bool active = false;
    bool caretShown = false;
    UInt32 caretTick = 0;
    UInt32 lastClickTick = 0;
    SInt32 lastClickOffset = -1;
    bool layoutStale = false;

    void Recalculate();
    // Redraws unless redrawing is inhibited.
    void Redraw();

private:
    void ReplaceRaw(SInt32 start, SInt32 end, const std::string& text, const std::vector<WERun>& runs);
    void ShiftAlignments(SInt32 start, SInt32 end, SInt32 delta);
    bool ContinuesTyping(SInt32 at) const;

    UInt32 mFeatures;
    std::string mText;
    WEStyleRuns mRuns;
    std::vector<WEAlignment> mAlignments;
    WETextMeasurer mMeasurer;
    WELineLayout mLayout;
    WEUndoRecord mUndo;
    UInt32 mModCount = 0;
    SInt32 mSelStart = 0;
    SInt32 mSelEnd = 0;
    bool mTyping = false;
    bool mHasNullStyle = false;
    WERunStyle mNullStyle;
    SInt32 mInputStart = -1;
    SInt32 mInputEnd = -1;
};
