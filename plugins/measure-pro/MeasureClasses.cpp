/*
 * Ties class names to the code that makes their objects, for stored measures and for dialog panes.
 * Both functions have to run before the first stream or dialog that asks for one of these names.
 */
#include "MeasureClasses.h"

#include "CColDef.h"
#include "CLineMeasure.h"
#include "CPointMeasure.h"
#include "CROIFeedbackPreviewPane.h"
#include "CROIMeasure.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CColourPickerPane.h"
#include "controls/CStringListBox.h"
#include "controls/CTickTable.h"
#include "controls/CValidatedText.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CLayerPopupPane.h"
#include "documents/CLayerPreviewPane.h"
#include "foundation/CBetterString.h"
#include "foundation/CClassRegistry.h"

#include <utility>

void ForceMeasureReferences()
{
    // Calling a function of each class keeps the linker from dropping code that nothing else may
    // refer to. A further class kept in stored tables needs its own line here.
    _TCLForceReferenceCLineMeasure();
    _TCLForceReferenceCROIMeasure();
    _TCLForceReferenceCPointMeasure();
    _TCLForceReferenceCColDef();
}

void RegisterMeasureDialogClasses(CClassRegistry& registry)
{
    // Each name must match the dialogs' spelling exactly, since the pane is made by name; the
    // factory beside it creates the object.
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[] = { { "CValidatedText", _TCLNewCValidatedText },
        { "CBetterPopupPane", _TCLNewCBetterPopupPane }, { "CLayerPopupPane", _TCLNewCLayerPopupPane },
        { "CColourPickerPane", _TCLNewCColourPickerPane }, { "CStringListBox", _TCLNewCStringListBox },
        { "CLayerPreviewPane", _TCLNewCLayerPreviewPane }, { "CGWorldPreviewPane", _TCLNewCGWorldPreviewPane },
        { "CTickTable", _TCLNewCTickTable }, { "CROIFeedbackPreviewPane", _TCLNewCROIFeedbackPreviewPane } };
    for (const auto& [name, factory] : classes)
        registry.RegisterClass(CBetterString(name), factory);
}
