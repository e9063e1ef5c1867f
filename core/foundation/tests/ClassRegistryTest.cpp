/*
 * Tests the two ways of creating an object from a class name: the process-wide chain of
 * TCL_CClassInfo records, and the CClassRegistry object with its own list of names and factories.
 * A record joins the chain when its force-reference function runs, and from then on NewByName
 * finds it by exact name. The chain outlives each test, so tests share what they register there,
 * while every CClassRegistry test builds a fresh registry. Factories hand back void pointers,
 * which the tests cast and put under a unique_ptr.
 */
#include "foundation/CArray.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CList.h"
#include "foundation/TCL_CClassInfo.h"
#include "views/CView.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>

// Named classes at file scope, so that their type names are the plain ones the registry strips.
class CRegistryWidget : public CCollaborator {
public:
    int made = 1;
};
// Has no class info record, so the chain cannot create it by name; the tests use it as the object
// that a competing factory makes.
class CRegistryGadget : public CCollaborator { };
// Referenced by one test only, so that it is still unregistered whatever order the tests run in.
class CRegistryLoner : public CCollaborator {
public:
    int made = 1;
};

TCL_DEFINE_CLASS_INFO(CRegistryWidget)
TCL_DEFINE_CLASS_INFO(CRegistryLoner)
TCL_DEFINE_CLASS_INFO_AS(CList_CRegistryWidget, CList<CRegistryWidget>)

namespace {

// Matches the factory signature. The tests cast the void pointer straight to CCollaborator, which
// relies on that base sitting at the start of the object.
void* MakeGadget()
{
    return new CRegistryGadget;
}

TEST(TCL_CClassInfoTest, RecordsAreUnregisteredUntilReferenced)
{
    // A null type is how an unregistered record shows itself; looking up its name then gives null
    // rather than an exception.
    EXPECT_EQ(gClassInfoCRegistryLoner.type, nullptr);
    EXPECT_EQ(TCL_CClassInfo::NewByName("CRegistryLoner"), nullptr);

    _TCLForceReferenceCRegistryLoner();
    std::unique_ptr<CRegistryLoner> loner(static_cast<CRegistryLoner*>(TCL_CClassInfo::NewByName("CRegistryLoner")));
    ASSERT_TRUE(loner);
    EXPECT_EQ(loner->made, 1);
    EXPECT_STREQ(gClassInfoCRegistryLoner.name, "CRegistryLoner");
    EXPECT_EQ(TCL_CClassInfo::fHead, &gClassInfoCRegistryLoner); // newest first
    EXPECT_EQ(TCL_CClassInfo::NewByName("cregistryloner"), nullptr);
    EXPECT_EQ(TCL_CClassInfo::NewByName("CRegistryGadget"), nullptr);

    // Takes the record off the shared chain and clears its type, so the state the test began with
    // is back.
    gClassInfoCRegistryLoner.Unregister();
    EXPECT_EQ(TCL_CClassInfo::NewByName("CRegistryLoner"), nullptr);
    EXPECT_EQ(gClassInfoCRegistryLoner.type, nullptr);
}

TEST(TCL_CClassInfoTest, OnlyTheFirstRegistrationCounts)
{
    _TCLForceReferenceCRegistryWidget();
    // The record is registered by now, so this second call must change neither the factory nor the
    // type; otherwise a gadget would come out under the widget's name.
    gClassInfoCRegistryWidget.SetNewByName(&typeid(CRegistryGadget), MakeGadget);
    std::unique_ptr<CCollaborator> object(static_cast<CCollaborator*>(TCL_CClassInfo::NewByName("CRegistryWidget")));
    EXPECT_NE(dynamic_cast<CRegistryWidget*>(object.get()), nullptr);
    EXPECT_EQ(gClassInfoCRegistryWidget.type, &typeid(CRegistryWidget));
}

TEST(TCL_CClassInfoTest, ListTemplatesGoByTheirEncodedNames)
{
    _TCLForceReferenceCList_CRegistryWidget();
    EXPECT_STREQ(gClassInfoCList_CRegistryWidget.name, "CListI15CRegistryWidgetE");
    std::unique_ptr<CList<CRegistryWidget>> list(
        static_cast<CList<CRegistryWidget>*>(TCL_CClassInfo::NewByName("CListI15CRegistryWidgetE")));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->IsEmpty());
}

TEST(TCL_CClassInfoTest, StandardClassesAreCreatableOnceReferenced)
{
    ReferenceStdClasses();
    std::unique_ptr<CArray> array(static_cast<CArray*>(TCL_CClassInfo::NewByName("CArray")));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->GetNumItems(), 0);
    EXPECT_EQ(array->GetElementSize(), 0);

    // Views, windows, pop-ups and the two list records, as a stream or a view resource names them.
    for (const char* name : { "CPane", "CPanorama", "CRunArray", "CScrollPane", "CWindow", "CView", "CButton", "CTable",
             "CDialog", "CEditText", "CTextEnvirons", "CArrowPopupPane", "CPopupMenu", "CIconButton", "CListI5CViewE",
             "CListI7CWindowE" }) {
        std::unique_ptr<CCollaborator> made(static_cast<CCollaborator*>(TCL_CClassInfo::NewByName(name)));
        ASSERT_TRUE(made) << name;
        // The type name starts with its length, as in 5CPane, so the leading digits are dropped
        // before comparing. Digits further in stay: 5CListI5CViewE becomes CListI5CViewE.
        std::string dynamicName = typeid(*made).name();
        EXPECT_EQ(dynamicName.substr(dynamicName.find_first_not_of("0123456789")), name);
    }
    std::unique_ptr<CList<CView>> views(static_cast<CList<CView>*>(TCL_CClassInfo::NewByName("CListI5CViewE")));
    EXPECT_TRUE(views->IsEmpty());
}

TEST(CClassRegistryTest, ANewRegistryKnowsExactlyTheStandardNames)
{
    CClassRegistry registry;
    std::set<std::string> names;
    // Registry items are numbered from 1 up to and including the count.
    for (long i = 1; i <= registry.GetNumItems(); ++i)
        names.insert(std::string(registry.NthItem(i)->GetClassName().View()));
    std::set<std::string> expected = { "CArray", "CArrayPane", "CArrowPopupPane", "CButton", "CCheckBox", "CDialog",
        "CDialogText", "CEditText", "CIconPane", "CIntegerText", "CPane", "CPaneBorder", "CPanorama", "CPicture",
        "CPopupMenu", "CRadioControl", "CRadioGroupPane", "CRunArray", "CScrollBar", "CScrollPane", "CStaticText",
        "CStdPopupPane", "CTable", "CWindow", "CIconButton" };
    // The count is checked beside the set because a set would swallow a name registered twice.
    EXPECT_EQ(registry.GetNumItems(), 25);
    EXPECT_EQ(names, expected);

    std::unique_ptr<CArray> array(static_cast<CArray*>(registry.NewByName("CArray")));
    EXPECT_TRUE(array);
    EXPECT_EQ(registry.NewByName("carray"), nullptr); // names compare case-sensitively
    EXPECT_EQ(registry.NewByName("CNoSuchClass"), nullptr);
}

TEST(CClassRegistryTest, TheFirstRegistrationOfANameStays)
{
    CClassRegistry registry;
    registry.RegisterClass("CRegistryGadget", MakeGadget);
    registry.RegisterClass("CRegistryGadget", _TCLNewCRegistryWidget);
    registry.RegisterClass("CArray", MakeGadget);
    // 25 standard names plus CRegistryGadget make 26; the repeated gadget and the second CArray
    // add no entry.
    EXPECT_EQ(registry.GetNumItems(), 26);
    std::unique_ptr<CCollaborator> gadget(static_cast<CCollaborator*>(registry.NewByName("CRegistryGadget")));
    EXPECT_NE(dynamic_cast<CRegistryGadget*>(gadget.get()), nullptr);
    std::unique_ptr<CCollaborator> array(static_cast<CCollaborator*>(registry.NewByName("CArray")));
    EXPECT_NE(dynamic_cast<CArray*>(array.get()), nullptr);

    // A name may be registered without a factory: it can be found, but creating by it yields null.
    registry.RegisterClass("CNoFactory", nullptr);
    ASSERT_TRUE(registry.FindByName("CNoFactory"));
    EXPECT_EQ(registry.NewByName("CNoFactory"), nullptr);
}

} // namespace
