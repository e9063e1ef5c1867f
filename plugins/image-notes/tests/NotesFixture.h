/*
 * Compiles the framework's and the plug-in's resource sources into one resource file per test
 * class, then builds a fresh application, plug-in record and module for each test. The module is
 * driven by messages: NewDocument announces a document so that it gets its notes, Notes and Pane
 * look those notes up, and Block and Offer play the LIFF writer and reader. A document must
 * therefore come from NewDocument before the other helpers can use it. The fixture owns the
 * documents and the module, and takes them down before the application.
 */
#pragma once

// The notes tests' world: the framework's resources with the plug-in's, an application with the plug-in's record
// whose messages reach the module in this process, and image documents each given their notes by 'Doc!'.

#include "CImageNotes.h"
#include "CImageNotesDirector.h"
#include "CImageNotesPane.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CDocumentFiler.h"
#include "files/CLiffImageDataFile.h"
#include "files/LiffPlugInMessages.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "support/InProcessPlugInHost.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace notes_test {

// The 'MDIR' resource has this ID, and the tests add command and error offsets to it, as in kBase
// + kNotesLarger.
constexpr short kBase = 14200;

// A file that cannot be opened gives an empty string, so a wrong path is not reported here.
inline std::string FileText(const std::string& relative)
{
    std::ifstream in(quorvex_test::TestDataPath(relative));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using InProcessPlugIn = quorvex_test::InProcessPlugIn<CImageNotes>;
using HostApp = quorvex_test::PlugInHostApp;

class NotesFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string source;
        for (const char* file : { "Alerts.r", "Application.r", "Automation.r", "Calibration.r", "Clipboard.r",
                 "Docks.r", "Files.r", "ImageWindow.r", "ImageWindowFrame.r", "Panorama.r", "ScaleBar.r",
                 "SessionLog.r", "Shell.r", "Version.r", "Windows.r" })
            source += FileText(std::string("../../../core/resources/") + file);
        // A menu bar for the application's event handling, which the modal dialogs run through.
        source += "resource 'MBAR' (1) { 1 };\n"
                  "resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, \"File\", { \"Quit#1\", noIcon, "
                  "\"Q\", noMark, plain } };\n";
        // The plug-in's pictures are found beside the compiled source, the framework's in their folder.
        const std::string compiled = quorvex_test::TestHome().MakeFolder("notes-resources");
        // Without overwrite_existing the copy would throw on a picture that is already in the
        // folder.
        std::filesystem::copy(quorvex_test::TestDataPath("../pictures"), compiled + "/pictures",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        resources = OpenCompiledResources(compiled, "notes-resources", source + FileText("../ImageNotes.r"),
            quorvex_test::TestDataPath("../../../core/resources/pictures"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    // UseResFile comes before Get1Resource, which searches only the current resource file.
    // SetModule comes last and closes the circle: the module is built on the record, and the
    // record then passes its messages to the module.
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        folder = quorvex_test::TestHome().MakeFolder("notes");
        app = std::make_unique<HostApp>();
        CPlugInManager* manager = app->MakeManager();
        auto* plugIn = new InProcessPlugIn(manager, 1);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor));
        plugIn->Describe(descriptor, MFileSpec(), kBase, 0);
        plugIn->MarkQuitSent();
        manager->AddDirector(plugIn);
        module = std::make_unique<CImageNotes>(plugIn);
        plugIn->SetModule(module.get());
    }
    // Each director is detached from its document before it is deleted, so the document keeps no
    // dangling pointer. The module goes after the documents because it is needed to find their
    // directors, and the record lets go of the module before that is destroyed.
    void TearDown() override
    {
        for (auto& document : documents) {
            if (CImageNotesDirector* director = module->GetImageNoteFromImageDoc(document.get())) {
                document->RemoveDirector(director);
                delete director;
            }
        }
        documents.clear();
        app->GetPlugInManager()->PlugIns().front()->SetModule(nullptr);
        module.reset();
        app.reset();
    }

    // The pointer is borrowed from documents. It stays valid while the vector grows, because only
    // the unique pointers move.
    CBenchMainDocument* NewDocument(CLiffImageDataFile* file = nullptr)
    {
        documents.push_back(std::make_unique<CBenchMainDocument>(nullptr, short(64), short(48), file));
        module->ProviderChanged(nullptr, kDocumentMade, documents.back().get());
        return documents.back().get();
    }
    CImageNotesDirector* Notes(CBenchMainDocument* document) { return module->GetImageNoteFromImageDoc(document); }
    CImageNotesPane* Pane(CBenchMainDocument* document) { return Notes(document)->GetEditPane(); }
    static std::string Text(CWASTEText* pane)
    {
        Handle h = pane->GetTextHandle();
        return std::string(*h, size_t(pane->GetLength()));
    }
    // The block the module gives the LIFF writer.
    Handle Block(CBenchMainDocument* document)
    {
        // Tag and data go out empty, so what is checked and returned below is the module's own
        // answer.
        LiffBlockRecord record { { 0, 0, nullptr }, document, nullptr };
        EXPECT_EQ(module->DispatchPlugMessage(kLiffMsgDocumentBlock, &record), noErr);
        EXPECT_EQ(record.block.tag, kNotesBlockTag);
        EXPECT_EQ(record.block.subID, 0);
        return record.block.data;
    }
    // The answer to a block offered by the LIFF reader, or the failure it raised.
    long Offer(CBenchMainDocument* document, SInt16 tag, SInt16 subID, Handle data)
    {
        LiffBlockRecord record { { tag, subID, data }, document, nullptr };
        short answer = 0;
        const long error
            = quorvex_test::FailureOf([&] { answer = module->DispatchPlugMessage(kLiffMsgReadBlock, &record); });
        // A raised failure hides the answer, so 0 means that the module answered 0 and raised
        // nothing.
        return error != 0 ? error : answer;
    }
    // The file need not exist: tests use the result to write new files and to name a missing one.
    MFileSpec Spec(const std::string& name) const
    {
        FSRef ref;
        toolbox::FSRefOfPath(folder, &ref);
        return MFileSpec(MFileSpec(ref), CBetterString(name.c_str()));
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::string folder;
    std::unique_ptr<HostApp> app;
    std::unique_ptr<CImageNotes> module;
    std::vector<std::unique_ptr<CBenchMainDocument>> documents;
};

} // namespace notes_test
