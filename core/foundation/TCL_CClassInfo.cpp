#include "foundation/TCL_CClassInfo.h"

#include "foundation/CArray.h"
#include "foundation/Failure.h"

#include <cstdlib>
#include <cstring>

TCL_CClassInfo* TCL_CClassInfo::fHead = nullptr;

namespace {

// A copy of the type name without its leading decimal digits.
char* ClassNameOf(const std::type_info& type)
{
    const char* text = type.name();
    while (*text >= '0' && *text <= '9')
        ++text;
    return strdup(text);
}

} // namespace

TCL_CClassInfo::~TCL_CClassInfo()
{
    Unregister();
}

void TCL_CClassInfo::Unregister()
{
    for (TCL_CClassInfo** link = &fHead; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    std::free(name);
    name = nullptr;
    type = nullptr;
    factory = nullptr;
    next = nullptr;
}

void TCL_CClassInfo::SetNewByName(const std::type_info* aType, Factory aFactory)
{
    if (type || !aType)
        return;
    char* copy = ClassNameOf(*aType);
    FailIfNull(copy);
    type = aType;
    factory = aFactory;
    name = copy;
    next = fHead;
    fHead = this;
}

bool TCL_CClassInfo::operator==(const char* aName) const
{
    return type && name && aName && std::strcmp(name, aName) == 0;
}

void* TCL_CClassInfo::NewByName(const char* aName)
{
    const TCL_CClassInfo* record = Find(aName);
    return record ? record->factory() : nullptr;
}

const TCL_CClassInfo* TCL_CClassInfo::Find(const char* aName)
{
    for (const TCL_CClassInfo* record = fHead; record; record = record->next) {
        if (*record == aName && record->factory)
            return record;
    }
    return nullptr;
}

TCL_DECLARE_CLASS_INFO(CBetterString)
TCL_DECLARE_CLASS_INFO(CBureaucrat)
TCL_DECLARE_CLASS_INFO(CThread)
TCL_DECLARE_CLASS_INFO(CTMTimer)
TCL_DECLARE_CLASS_INFO(CEnvirons)
TCL_DECLARE_CLASS_INFO(CEnvironment)
TCL_DECLARE_CLASS_INFO(CColourEnviron)

// The standard view and control classes live in other parts of the framework; one that is not built yet is
// simply not registered.
#define QX_WEAK_REFERENCE(Tag) void _TCLForceReference##Tag() __attribute__((weak));
QX_WEAK_REFERENCE(CArrayPane)
QX_WEAK_REFERENCE(CArrowPopupPane)
QX_WEAK_REFERENCE(CButton)
QX_WEAK_REFERENCE(CCheckBox)
QX_WEAK_REFERENCE(CDialog)
QX_WEAK_REFERENCE(CDialogText)
QX_WEAK_REFERENCE(CEditText)
QX_WEAK_REFERENCE(CIconPane)
QX_WEAK_REFERENCE(CIntegerText)
QX_WEAK_REFERENCE(CPane)
QX_WEAK_REFERENCE(CPaneBorder)
QX_WEAK_REFERENCE(CPanorama)
QX_WEAK_REFERENCE(CPicture)
QX_WEAK_REFERENCE(CRadioControl)
QX_WEAK_REFERENCE(CRadioGroupPane)
QX_WEAK_REFERENCE(CRunArray)
QX_WEAK_REFERENCE(CScrollBar)
QX_WEAK_REFERENCE(CScrollPane)
QX_WEAK_REFERENCE(CStaticText)
QX_WEAK_REFERENCE(CTable)
QX_WEAK_REFERENCE(CTextEnvirons)
QX_WEAK_REFERENCE(CWindow)
QX_WEAK_REFERENCE(CIconButton)
QX_WEAK_REFERENCE(CPopupMenu)
QX_WEAK_REFERENCE(CView)
QX_WEAK_REFERENCE(CList_CView)
QX_WEAK_REFERENCE(CList_CWindow)
#undef QX_WEAK_REFERENCE

namespace {

using ForceReference = void (*)();

const ForceReference kStandardReferences[] = { _TCLForceReferenceCArrayPane, _TCLForceReferenceCArrowPopupPane,
    _TCLForceReferenceCButton, _TCLForceReferenceCCheckBox, _TCLForceReferenceCDialog, _TCLForceReferenceCDialogText,
    _TCLForceReferenceCEditText, _TCLForceReferenceCIconPane, _TCLForceReferenceCIntegerText, _TCLForceReferenceCPane,
    _TCLForceReferenceCPaneBorder, _TCLForceReferenceCPanorama, _TCLForceReferenceCPicture,
    _TCLForceReferenceCRadioControl, _TCLForceReferenceCRadioGroupPane, _TCLForceReferenceCRunArray,
    _TCLForceReferenceCScrollBar, _TCLForceReferenceCScrollPane, _TCLForceReferenceCStaticText,
    _TCLForceReferenceCTable, _TCLForceReferenceCTextEnvirons, _TCLForceReferenceCWindow, _TCLForceReferenceCIconButton,
    _TCLForceReferenceCPopupMenu, _TCLForceReferenceCView, _TCLForceReferenceCList_CView,
    _TCLForceReferenceCList_CWindow };

} // namespace

// The standard classes, and every other framework class written to streams, so that any stream the framework
// writes can be read back.
void ReferenceStdClasses()
{
    _TCLForceReferenceCArray();
    _TCLForceReferenceCBetterString();
    _TCLForceReferenceCBureaucrat();
    _TCLForceReferenceCThread();
    _TCLForceReferenceCTMTimer();
    _TCLForceReferenceCEnvirons();
    _TCLForceReferenceCEnvironment();
    _TCLForceReferenceCColourEnviron();
    for (ForceReference reference : kStandardReferences) {
        if (reference)
            reference();
    }
}
