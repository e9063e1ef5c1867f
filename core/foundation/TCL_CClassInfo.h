#pragma once

#include <typeinfo>

// One static record per class that can be made from its name (by the object streams). A record is unregistered
// until the class's `_TCLForceReference...` function runs; registered records form one list, newest first.
//
// The name of a class is its compiler-given type name without the leading decimal digits: "CArray" for
// CArray, "CListI5CViewE" for CList<CView>.
struct TCL_CClassInfo {
    typedef void* (*Factory)();

    constexpr TCL_CClassInfo() = default;
    ~TCL_CClassInfo();
    TCL_CClassInfo(const TCL_CClassInfo&) = delete;
    TCL_CClassInfo& operator=(const TCL_CClassInfo&) = delete;

    // Registers the record; only the first registration counts.
    void SetNewByName(const std::type_info* aType, Factory aFactory);
    // Takes the record out of the list, as it was before its first registration.
    void Unregister();
    bool operator==(const char* aName) const;
    // A new object of the first registered class of that name that has a factory, or null.
    static void* NewByName(const char* aName);
    // The first registered record of that name that has a factory, or null.
    static const TCL_CClassInfo* Find(const char* aName);

    const std::type_info* type = nullptr;
    Factory factory = nullptr;
    TCL_CClassInfo* next = nullptr;
    char* name = nullptr;

    static TCL_CClassInfo* fHead;
};

// Declares and defines the record `gClassInfo<Tag>`, the factory `_TCLNew<Tag>` and the registration
// `_TCLForceReference<Tag>` of a class. Tag is the class name, or a name such as CList_CView for a template.
#define TCL_DECLARE_CLASS_INFO(Tag)                                                                                    \
    extern TCL_CClassInfo gClassInfo##Tag;                                                                             \
    void* _TCLNew##Tag();                                                                                              \
    void _TCLForceReference##Tag();

#define TCL_DEFINE_CLASS_INFO_AS(Tag, ...)                                                                             \
    constinit TCL_CClassInfo gClassInfo##Tag;                                                                          \
    void* _TCLNew##Tag()                                                                                               \
    {                                                                                                                  \
        return new __VA_ARGS__;                                                                                        \
    }                                                                                                                  \
    void _TCLForceReference##Tag()                                                                                     \
    {                                                                                                                  \
        gClassInfo##Tag.SetNewByName(&typeid(__VA_ARGS__), _TCLNew##Tag);                                              \
    }

#define TCL_DEFINE_CLASS_INFO(Class) TCL_DEFINE_CLASS_INFO_AS(Class, Class)

// Registers the framework's standard classes, so that streams holding them can be read.
void ReferenceStdClasses();
