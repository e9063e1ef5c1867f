// A keystroke in a long note: typing at the end of a 1 MB styled note of many paragraphs, against laying out
// the same text once from scratch in the same run. The engine lays out again only the paragraph an edit touches,
// so a keystroke should cost about its paragraph, a small part of the whole layout.

#include "kits/waste/WASTE.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr size_t kNoteBytes = 1 << 20;

// Paragraphs of about 400 characters.
std::string NoteText()
{
    const std::string words[]
        = { "cells ", "stained ", "with ", "DAPI ", "imaged ", "at ", "40x ", "under ", "green ", "light, " };
    std::string text;
    text.reserve(kNoteBytes + 512);
    size_t paragraph = 0;
    for (size_t n = 0;; ++n) {
        text += words[n % std::size(words)];
        if (text.size() - paragraph > 400) {
            if (text.size() >= kNoteBytes)
                break; // the last paragraph is as long as the others, and typing goes on at its end
            text.back() = '\r';
            paragraph = text.size();
        }
    }
    return text;
}

// A port to measure in, as the notes window gives the engine.
struct Port {
    Port()
    {
        const Rect bounds { 0, 0, 400, 600 };
        NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0);
        SetGWorld(world, nullptr);
        TextFont(21);
        TextSize(12);
    }
    ~Port() { DisposeGWorld(world); }
    GWorldPtr world = nullptr;
};

WEReference NewNote(const std::string& text)
{
    WELongRect rect { 0, 0, 400, 560 };
    WEReference we = nullptr;
    WENew(&rect, &rect, 1 << weFUndo | 1 << weFInhibitRedraw, &we);
    WEPut(0, 0, text.data(), SInt32(text.size()), kTextEncodingMultiRun, 0, 0, nullptr, nullptr, we);
    const Boolean on = true;
    for (SInt32 at = 0; at + 6 < SInt32(text.size()); at += 600)
        WESetOneAttribute(at, at + 6, 'bold', &on, 1, we);
    return we;
}

void BM_LayOutTheWholeNote(benchmark::State& state)
{
    Port port;
    const std::string text = NoteText();
    WEReference we = NewNote(text);
    for (auto _ : state)
        WECalText(we);
    state.counters["lines"] = double(WECountLines(we));
    WEDispose(we);
}
BENCHMARK(BM_LayOutTheWholeNote)->Unit(benchmark::kMillisecond);

void BM_TypeAKeyAtTheEnd(benchmark::State& state)
{
    Port port;
    WEReference we = NewNote(NoteText());
    WESetSelection(0x7FFFFFFF, 0x7FFFFFFF, we);
    size_t typed = 0;
    for (auto _ : state) {
        WEKey(typed % 2 ? SInt16(8) : SInt16('x'), 0, we);
        ++typed;
    }
    WEDispose(we);
}
BENCHMARK(BM_TypeAKeyAtTheEnd)->Unit(benchmark::kMicrosecond);

} // namespace
