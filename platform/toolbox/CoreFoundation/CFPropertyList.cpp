#include "toolbox/CoreFoundation/CFPropertyList.h"

#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/CoreFoundation/PropertyListXMLReader.h"
#include "toolbox/CoreFoundation/PropertyListXMLWriter.h"
#include "toolbox/base/MacRoman.h"

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef propertyList)
{
    toolbox::PropertyListXMLWriter writer;
    if (!writer.Write(propertyList))
        return nullptr;
    const std::string& text = writer.Text();
    return CFDataCreate(allocator, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
}

CFPropertyListRef CFPropertyListCreateFromXMLData(
    CFAllocatorRef, CFDataRef xmlData, CFOptionFlags mutabilityOption, CFStringRef* errorString)
{
    if (errorString)
        *errorString = nullptr;
    if (CFGetTypeID(xmlData) != CFDataGetTypeID()) {
        if (errorString)
            *errorString = toolbox::CFStringCreateWithUtf8("No property list data");
        return nullptr;
    }
    std::string_view text(reinterpret_cast<const char*>(CFDataGetBytePtr(xmlData)), size_t(CFDataGetLength(xmlData)));
    toolbox::PropertyListXMLReader reader(text, mutabilityOption);
    CFPropertyListRef propertyList = reader.Read();
    if (!propertyList && errorString)
        *errorString = toolbox::CFStringCreateWithUtf16(toolbox::Utf8ToUtf16(reader.Error()));
    return propertyList;
}

Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format)
{
    return format == kCFPropertyListXMLFormat_v1_0 && toolbox::PropertyListXMLWriter().Write(plist);
}
