/*
 * Sets up a projection dialog on a document filled with a grey stack and runs it on demand.
 * Module, document and dialog live together in Parts; the dialog is built last, once the layers
 * are there.
 */
#include "ProjectionSession.h"

#include "GreyStack.h"

#include "CStackProjector.h"
#include "CStackProjectorDlg.h"

#include "controls/CValidatedText.h"
#include "image/tests/LayerTestSupport.h"

struct ProjectionSession::Parts {
    Parts(CPlugIn& record, short width, short height)
        : module(&record)
        , document(nullptr, width, height)
    {
    }
    CStackProjector module;
    layer_test::Document document;
    std::unique_ptr<CStackProjectorDlg> dialog;
};

ProjectionSession::ProjectionSession(CPlugIn& record, short base, short width, short height, int planes)
    : parts(std::make_unique<Parts>(record, width, height))
{
    AddGreyStack(*parts->document.Manager(), width, height, planes);
    CBenchMainDocument* document = parts->document.document.get();
    parts->dialog = std::make_unique<CStackProjectorDlg>(base, document, document);
    const struct {
        short item;
        double value;
    } settings[] = { { kStartXItem, 30 }, { kStartYItem, 45 }, { kIncrementYItem, 10 }, { kFramesItem, 60 } };
    // The four items must be CValidatedText views of the dialog, as the cast's result is used
    // directly.
    for (const auto& [item, value] : settings)
        dynamic_cast<CValidatedText*>(parts->dialog->FindViewByID(item))->SetFPValue(value);
}

ProjectionSession::~ProjectionSession()
{
    // The dialog was given a pointer to the document, so it goes first.
    parts->dialog.reset();
}

void ProjectionSession::Run()
{
    parts->dialog->DoProjection();
}
