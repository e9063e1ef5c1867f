#include "foundation/CClassRegistry.h"

#include "foundation/CArray.h"

CClassRegistry* gAppClassRegistry = nullptr;

// The framework's dialog item classes, each linked into the framework with its factory.
#define QX_FACTORY(Class) void* _TCLNew##Class();
QX_FACTORY(CArrayPane)
QX_FACTORY(CArrowPopupPane)
QX_FACTORY(CButton)
QX_FACTORY(CCheckBox)
QX_FACTORY(CDialog)
QX_FACTORY(CDialogText)
QX_FACTORY(CEditText)
QX_FACTORY(CIconPane)
QX_FACTORY(CIntegerText)
QX_FACTORY(CPane)
QX_FACTORY(CPaneBorder)
QX_FACTORY(CPanorama)
QX_FACTORY(CPicture)
QX_FACTORY(CPopupMenu)
QX_FACTORY(CRadioControl)
QX_FACTORY(CRadioGroupPane)
QX_FACTORY(CRunArray)
QX_FACTORY(CScrollBar)
QX_FACTORY(CScrollPane)
QX_FACTORY(CStaticText)
QX_FACTORY(CStdPopupPane)
QX_FACTORY(CTable)
QX_FACTORY(CWindow)
QX_FACTORY(CIconButton)
#undef QX_FACTORY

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
