#pragma once

#include "toolbox/appleevents/AEDataModel.h"

#include <vector>

namespace toolbox {

// One keyed entry of a list, record or Apple event. The entry owns its descriptor.
struct AEDescItem {
    AEKeyword key;
    AEDesc desc;
    bool read; // a parameter the handler has asked for (for the missed-keyword attribute)
};

// What an AEDesc's dataHandle points to: the plain bytes of a simple descriptor, or the entries of a list, a
// record (whatever its descriptor type: 'reco', 'obj ', 'cmpd', 'insl' ...) or an Apple event.
class AEDescData {
public:
    enum class Kind { Plain, List, Record, Event };

    explicit AEDescData(Kind kind);
    ~AEDescData();
    AEDescData(const AEDescData&) = delete;
    AEDescData& operator=(const AEDescData&) = delete;

    // A deep copy; nullptr when memory runs out.
    AEDescData* Clone() const;

    Kind kind;
    std::vector<UInt8> bytes;
    std::vector<AEDescItem> items; // list items, record fields or event parameters
    std::vector<AEDescItem> attributes; // Apple events only

    bool IsStructured() const { return kind != Kind::Plain; }
    static AEDescItem* Find(std::vector<AEDescItem>& entries, AEKeyword key);
    static const AEDescItem* Find(const std::vector<AEDescItem>& entries, AEKeyword key);
};

// The store of a descriptor (nullptr for one without data, such as the null descriptor).
inline AEDescData* DescData(const AEDesc* desc)
{
    return desc ? desc->dataHandle : nullptr;
}

// True for the descriptor types that are keyed records however they are labelled.
bool IsRecordType(DescType type);

} // namespace toolbox
