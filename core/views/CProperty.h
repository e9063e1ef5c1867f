#pragma once

#include "views/CAppleEventObject.h"

// One property of another scripting object, made for the event that names it and deleted when that event
// ends. It only forwards: its container's property operations decide what exists and what may be set.
class CProperty : public CAppleEventObject {
public:
    CProperty(CAppleEventObject* container, DescType propertyID, DescType propertyType);

    void DoGetDataEvent(CAppleEvent* event, AEDesc* result) override;
    void DoGetData(const AEDesc* requestedType, AEDesc* data) override;
    void DoSetDataEvent(CAppleEvent* event, AEDesc* result) override;
    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override;
    DescType GetDefaultType() override;
    // A property has no elements: fails -10008.
    void AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value) override;
    void MakeSelfDescriptor(DescType* keyForm, AEDesc* keyData) override;

    DescType GetPropertyID() const { return propertyID; }
    DescType GetPropertyType() const { return propertyType; }

private:
    CAppleEventObject* container;
    DescType propertyID;
    DescType propertyType;
};
