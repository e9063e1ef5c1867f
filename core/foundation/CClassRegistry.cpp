#include "foundation/CClassRegistry.h"

#include "foundation/CArray.h"

// The framework's dialog item classes. A class whose code is not linked into the framework is known by name
// but has no factory, so asking for it gives null.
#define QX_WEAK_FACTORY(Class) void* _TCLNew##Class() __attribute__((weak));
QX_WEAK_FACTORY(CArrayPane)
QX_WEAK_FACTORY(CArrowPopupPane)
QX_WEAK_FACTORY(CButton)
QX_WEAK_FACTORY(CCheckBox)
QX_WEAK_FACTORY(CDialog)
QX_WEAK_FACTORY(CDialogText)
QX_WEAK_FACTORY(CEditText)
QX_WEAK_FACTORY(CIconPane)
QX_WEAK_FACTORY(CIntegerText)
QX_WEAK_FACTORY(CPane)
QX_WEAK_FACTORY(CPaneBorder)
QX_WEAK_FACTORY(CPanorama)
QX_WEAK_FACTORY(CPicture)
QX_WEAK_FACTORY(CPopupMenu)
QX_WEAK_FACTORY(CRadioControl)
QX_WEAK_FACTORY(CRadioGroupPane)
QX_WEAK_FACTORY(CRunArray)
QX_WEAK_FACTORY(CScrollBar)
QX_WEAK_FACTORY(CScrollPane)
QX_WEAK_FACTORY(CStaticText)
QX_WEAK_FACTORY(CStdPopupPane)
QX_WEAK_FACTORY(CTable)
QX_WEAK_FACTORY(CWindow)
QX_WEAK_FACTORY(CIconButton)
#undef QX_WEAK_FACTORY

namespace {

struct StandardClass {
    const char* name;
    TCL_CClassInfo::Factory factory;
};

const StandardClass kStandardClasses[] = {
    { "CArray", _TCLNewCArray },
    { "CArrayPane", _TCLNewCArrayPane },
    { "CArrowPopupPane", _TCLNewCArrowPopupPane },
    { "CButton", _TCLNewCButton },
    { "CCheckBox", _TCLNewCCheckBox },
    { "CDialog", _TCLNewCDialog },
    { "CDialogText", _TCLNewCDialogText },
    { "CEditText", _TCLNewCEditText },
    { "CIconPane", _TCLNewCIconPane },
    { "CIntegerText", _TCLNewCIntegerText },
    { "CPane", _TCLNewCPane },
    { "CPaneBorder", _TCLNewCPaneBorder },
    { "CPanorama", _TCLNewCPanorama },
    { "CPicture", _TCLNewCPicture },
    { "CPopupMenu", _TCLNewCPopupMenu },
    { "CRadioControl", _TCLNewCRadioControl },
    { "CRadioGroupPane", _TCLNewCRadioGroupPane },
    { "CRunArray", _TCLNewCRunArray },
    { "CScrollBar", _TCLNewCScrollBar },
    { "CScrollPane", _TCLNewCScrollPane },
    { "CStaticText", _TCLNewCStaticText },
    { "CStdPopupPane", _TCLNewCStdPopupPane },
    { "CTable", _TCLNewCTable },
    { "CWindow", _TCLNewCWindow },
    { "CIconButton", _TCLNewCIconButton },
};

} // namespace

CClassRegistry::CClassRegistry()
{
    RegisterTCLClasses();
}

CClassRegistry::~CClassRegistry()
{
    DisposeItems();
}

void CClassRegistry::RegisterClass(const CBetterString& name, TCL_CClassInfo::Factory factory)
{
    if (FindByName(name))
        return;
    CClassInfo* info = new CClassInfo(name, factory);
    try {
        Add(info);
    } catch (...) {
        delete info;
        throw;
    }
}

void* CClassRegistry::NewByName(const CBetterString& name) const
{
    CClassInfo* info = FindByName(name);
    return info ? info->Instantiate() : nullptr;
}

CClassInfo* CClassRegistry::FindByName(const CBetterString& name) const
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CClassInfo* info = NthItem(index);
        if (info->GetClassName() == name)
            return info;
    }
    return nullptr;
}

void CClassRegistry::RegisterTCLClasses()
{
    for (const StandardClass& standard : kStandardClasses)
        RegisterClass(standard.name, standard.factory);
}
