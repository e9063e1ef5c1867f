/*
 * Answers Apple events aimed at one property of a scripting object by passing them to the object
 * that holds it. The get and set handlers take the event's parameters first, then call the
 * container with the stored property ID. No value is kept here, so a repeated read asks the
 * container again. The container pointer is only borrowed, so it must stay valid as long as this
 * object is used.
 */
#include "views/CProperty.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"
#include "views/CAppleEvent.h"
#include "views/CWatchDesc.h"

CProperty::CProperty(CAppleEventObject* container, DescType propertyID, DescType propertyType)
    : CAppleEventObject(true)
    , container(container)
    , propertyID(propertyID)
    , propertyType(propertyType)
{
}

void CProperty::DoGetDataEvent(CAppleEvent* event, AEDesc* result)
{
    AEDesc requestedTypes = { typeNull, nullptr };
    CWatchDesc watch(requestedTypes);
    event->GetOptionalParamDesc(keyAERequestedType, typeWildCard, &requestedTypes);
    // Comes before the container is asked, so an event with an unread required parameter fails
    // without touching the property.
    event->FailMoreRequiredParams();
    container->DoPropertyGetDataEvent(propertyID, propertyType, result);
    CoerceDescList(&requestedTypes, result);
}

void CProperty::DoGetData(const AEDesc*, AEDesc* data)
{
    container->DoPropertyGetDataEvent(propertyID, propertyType, data);
}

void CProperty::DoSetDataEvent(CAppleEvent* event, AEDesc*)
{
    AEDesc data = { typeNull, nullptr };
    CWatchDesc watch(data);
    event->GetRequiredParamDesc(keyAEData, typeWildCard, &data);
    event->FailMoreRequiredParams();
    container->DoPropertySetDataEvent(propertyID, &data);
}

CAppleEventObject* CProperty::GetContainer()
{
    return container;
}

DescType CProperty::GetClassID()
{
    return cProperty;
}

DescType CProperty::GetDefaultType()
{
    return propertyType;
}

void CProperty::AccessObject(DescType, DescType, const AEDesc*, AEDesc*)
{
    Failure(errAENotAnElement, 0);
}

void CProperty::MakeSelfDescriptor(DescType* keyForm, AEDesc* keyData)
{
    *keyForm = formPropertyID;
    CreateDesc(typeType, &propertyID, sizeof propertyID, keyData);
}
