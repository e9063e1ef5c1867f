/*
 * Surrounds each test with a new application and desktop, on a virtual clock and with leftover
 * windows and events cleared first. Documents made by the fixture append their calls as text to
 * its one log through a raw pointer, so a test can compare the order of calls with an expected
 * list. The log therefore has to outlive every document. Failures are switched on through plain
 * fields that a test sets before it triggers the save or the drawing.
 */
#pragma once

// What the document and printer tests share: an application and desktop, a document whose file hooks record
// what they are asked, and a pane that paints given squares of its frame.

#include "foundation/CException.h"
#include "foundation/CFile.h"
#include "foundation/MFileSpec.h"
#include "support/FailureOf.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDocument.h"
#include "views/CPane.h"
#include "views/CPrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace document_test {

using Log = std::vector<std::string>;

using quorvex_test::FailureOf;

class TestDocument : public CDocument {
public:
    TestDocument(Boolean printable, Log* log)
        : CDocument(printable)
        , log(log)
    {
    }
    ~TestDocument() override { log->push_back("deleted"); }

    void NewFile() override { }
    void OpenFile(const MFileSpec&) override { }
    Boolean DoSave() override
    {
        // Without a file the default spec is a mere placeholder, since the entry then reads "save
        // untitled". The entry is written before the result is returned, so refused saves show up
        // too.
        MFileSpec spec = itsFile ? itsFile->GetFileSpec() : MFileSpec();
        log->push_back("save " + (itsFile ? std::string(spec.GetFileName().View()) : "untitled"));
        return saveSucceeds;
    }
    Boolean DoSaveAs(const MFileSpec& spec) override
    {
        MFileSpec copy = spec;
        log->push_back("save as " + copy.GetParent().GetPathName() + "/" + std::string(copy.GetFileName().View()));
        return true;
    }
    void DoRevert() override { log->push_back("revert"); }
    using CDocument::itsWindow;

    Log* log;
    bool saveSucceeds = true;
};

// Paints black squares given in frame coordinates; can be told to fail while drawing.
class SquaresPane : public CPane {
public:
    SquaresPane(short width, short height, std::vector<Rect> squares)
        : CPane(nullptr, nullptr, width, height, 0, 0)
        , squares(std::move(squares))
    {
    }
    void Draw(const Rect*) override
    {
        // Throwing ahead of the painting and the count means pagesDrawn counts completed draws
        // only.
        if (failWith)
            throw CException { failWith, 0 };
        Prepare(false);
        for (const Rect& square : squares) {
            // Rect lists top, left, bottom, right. A square {0, 0, 10, 10} in a frame whose top is
            // 100 and left is 0 is painted at {100, 0, 110, 10}.
            Rect placed = { short(square.top + frame.top), short(square.left + frame.left),
                short(square.bottom + frame.top), short(square.right + frame.left) };
            PaintRect(&placed);
        }
        ++pagesDrawn;
    }
    std::vector<Rect> squares;
    SInt32 failWith = 0;
    int pagesDrawn = 0;
};

class DocumentWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        gDesktop = new CDesktop(application.get());
        // The navigation dialogs' event routine needs the running loop's switchboard; these tests have none.
        savedNavHandler = gNavEventHandler;
        gNavEventHandler = nullptr;
        // The option is static and would otherwise carry over from one test to the next.
        CDocument::saveOption = CDocument::kSaveOptionAsk;
    }
    void TearDown() override
    {
        gNavEventHandler = savedNavHandler;
        // Reset here and not left to the member destructors: log is declared after application and
        // would be destroyed before it, while a dying document still writes to it.
        application.reset();
        delete gDesktop;
        gDesktop = nullptr;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    TestDocument* NewDocument(Boolean printable = true) { return new TestDocument(printable, &log); }

    std::unique_ptr<CApplication> application;
    Log log;
    void (*savedNavHandler)(SInt32, NavCBRec*, void*) = nullptr;
};

} // namespace document_test
