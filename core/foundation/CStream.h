#pragma once

// A sequential, seekable byte sink and source. Every multi-byte value on a stream is big-endian. On top of the
// bytes a stream carries whole objects: a class name, then the object's own data. An object met again in the
// same stream is written as a back-reference to its first appearance.
//
// Object layout:
//     null            00 00
//     back-reference  00 FF, then the 1-based id as 4 bytes
//     new object      the class name, 00, then the object's data
//     older form      (read only) a length byte 01..1F, that many name bytes, then the object's data

#include "toolbox/base/MacTypes.h"

#include <type_traits>
#include <typeinfo>
#include <vector>

class CBureaucrat;
class CString;
class CView;
class CVoidPtrArray;

enum StreamMode : SInt32 { kStreamClosed = 0, kStreamRead = 1, kStreamWrite = 2 };

// Entries of the stream failure list (error 134; an object that contains itself fails -50 with entry 11).
enum {
    kStreamNoMoreData = 2,
    kStreamBadName = 3,
    kStreamNoDuplicates = 4,
    kStreamBadTag = 5,
    kStreamBadPosition = 6,
    kStreamTooDeep = 10,
    kStreamCycle = 11,
    kStreamCountTooLarge = 12,
    kStreamNotOwnObject = 13
};

// Views and bureaucrats being read take their enclosure and supervisor from these.
extern CView* gIOEnclosure;
extern CBureaucrat* gIOSupervisor;

class CStream {
public:
    explicit CStream(Boolean checkDuplicates = false);
    virtual ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    virtual void Open(StreamMode mode);
    virtual void Close();
    virtual long Position() const = 0;
    virtual long Size() const = 0;
    virtual void MoveTo(long pos) = 0;
    virtual void Truncate(long n) = 0;
    virtual void PutRaw(const void* p, long n) = 0;
    virtual void PutThru(const void* p, char delimiter);
    virtual void PutChar(char c);
    virtual void GetRaw(void* p, long n) = 0;
    virtual long GetThruN(void* p, char delimiter, long max) = 0;
    virtual long GetThru(void* p, char delimiter);
    virtual char GetChar();
    virtual CBureaucrat* GetView(CView* enclosure, CBureaucrat* supervisor);
    virtual CBureaucrat* GetBureaucrat(CBureaucrat* supervisor);
    virtual void CheckDuplicates(Boolean on);
    virtual Boolean PutReference(const void* object);
    virtual void* GetReference();
    virtual void PutObjectReference(const void* object);
    virtual void AddReference(void* object);
    virtual void GetClassName(char* buffer, unsigned long max);
    virtual void PutClassName(const char* typeName);
    virtual void PlaceMark(unsigned long label);
    virtual long ObjectToReference(const void* object, short* tag) const;
    virtual void* ReferenceToObject(long id, short tag) const;

    StreamMode GetMode() const { return mode; }
    // The bytes left between the position and the end.
    long Remaining() const { return Size() - Position(); }
    // Fails 134 with entry 2 unless n bytes (n >= 0) remain to be read.
    void CheckRemaining(long n) const;

    void PutShort(SInt16 value);
    SInt16 GetShort();
    void PutLong(SInt32 value);
    SInt32 GetLong();
    void PutDouble(double value);
    double GetDouble();
    void PutStr255(ConstStr255Param text);
    void GetStr255(Str255 text);
    void PutCString(const char* text);
    void GetCString(CString& text);
    void PutHandle(Handle h);
    Handle GetHandle();
    void PutPtr(Ptr p);
    Ptr GetPtr();
    // The bytes up to and including a carriage return, as a length-prefixed string; empty at the end.
    void GetLineAsStr255(Str255 line);

    // Reads a zero-terminated text of any length in chunks of at most 255 bytes, handing each chunk (zero
    // terminated, without the stream's own zero) to append.
    template <class Append> void GetTerminated(Append append)
    {
        char chunk[256];
        for (;;) {
            long n = GetThruN(chunk, 0, 255);
            if (n == 0)
                FailStream(kStreamNoMoreData);
            Boolean done = chunk[n - 1] == 0;
            chunk[done ? n - 1 : n] = 0;
            append(static_cast<const char*>(chunk));
            if (done)
                return;
        }
    }

    // The object-level halves of PutObject and GetObject; see there.
    void AddTypedReference(void* object, const std::type_info* type);
    struct ReadObject {
        void* object; // adjusted to the expected class
        void* identity; // as made, the table's entry
        Boolean isNew; // made now: the caller reads its data and owns it
        long mark; // the table's count before the object was added
    };
    ReadObject StartGetObject(const std::type_info& expected);
    // Forgets the references from index mark + 1 on: objects whose reading failed are gone.
    void ForgetReferencesAfter(long mark);
    // A null or a back-reference as PutObjectReference writes it, adjusted to the expected class.
    void* GetTypedReference(const std::type_info& expected);

    // How deeply objects may nest inside each other's data: reading and writing recurse once a level, and
    // the bound keeps that well inside the smallest thread stack.
    enum { kMostNestedObjects = 2000 };
    // An object whose data is being read or written, for the span of its reading or writing. Deeper than
    // kMostNestedObjects fails 134 with kStreamTooDeep.
    class Nesting {
    public:
        Nesting(CStream& stream, const void* identity);
        ~Nesting();
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        CStream& stream;
    };
    // Fails -50 (kStreamCycle) for an object whose data is being read or written now: an object that owned
    // itself, directly or through others, could never be deleted.
    void FailIfInProgress(const void* identity) const;

    [[noreturn]] static void FailStream(short index);

    // Limits the classes that reading may make to these (and lifts the limit when empty): data from outside
    // names the classes it holds.
    void SetAllowedClasses(std::vector<const std::type_info*> classes) { allowedClasses = std::move(classes); }

protected:
    CVoidPtrArray* duplicates;
    StreamMode mode;

private:
    void* TypedReference(long id, short tag, const std::type_info& expected) const;

    // The dynamic class of each entry of the duplicates table (null when added without one).
    std::vector<const std::type_info*> duplicateTypes;
    // The objects being read or written, outermost first.
    std::vector<const void*> inProgress;
    std::vector<const std::type_info*> allowedClasses;
};

// Whether a class is a public, unambiguous-enough base of another (or the class itself), from the classes'
// type information alone; and the same class's view of an object of the derived class.
bool ClassDerivesFrom(const std::type_info& derived, const std::type_info& base);
void* AdjustToClass(void* object, const std::type_info& objectType, const std::type_info& base);

template <class T> void* StreamIdentity(T* object)
{
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<void*>(object);
    else
        return object;
}

// Writes an object: null or a back-reference when it is one, else its class name and its own data.
// An object inside its own data (a cycle) fails -50, and so does reading one back.
template <class T> void PutObject(CStream& stream, T* object)
{
    void* identity = object ? StreamIdentity(object) : nullptr;
    stream.FailIfInProgress(identity);
    if (stream.PutReference(identity))
        return;
    CStream::Nesting nesting(stream, identity);
    const std::type_info& type = typeid(*object);
    stream.AddTypedReference(identity, &type);
    stream.PutClassName(type.name());
    object->PutTo(stream);
}

// Reads an object that must be of class T or one derived from it; anything else fails -50. An object whose
// data cannot be read is deleted, and the failure continues. A back-reference to an object still being read
// (one that would own itself) fails -50.
template <class T> T* FinishGetObject(CStream& stream, const CStream::ReadObject& read)
{
    static_assert(std::has_virtual_destructor_v<T>, "an object read as T may be of a class derived from T");
    T* result = static_cast<T*>(read.object);
    if (read.isNew) {
        try {
            CStream::Nesting nesting(stream, read.identity);
            result->GetFrom(stream);
        } catch (...) {
            stream.ForgetReferencesAfter(read.mark);
            delete result;
            throw;
        }
    }
    return result;
}

template <class T> void GetObject(CStream& stream, T*& object)
{
    object = nullptr;
    object = FinishGetObject<T>(stream, stream.StartGetObject(typeid(T)));
}

// GetObject for an object that the reader will own: a null, or a back-reference to an object read before (which
// has an owner already, and would be deleted twice), fails 134 (kStreamNotOwnObject) as damaged data.
template <class T> void GetOwnedObject(CStream& stream, T*& object)
{
    object = nullptr;
    CStream::ReadObject read = stream.StartGetObject(typeid(T));
    if (!read.isNew)
        CStream::FailStream(kStreamNotOwnObject);
    object = FinishGetObject<T>(stream, read);
}

// Reads what PutObjectReference wrote: null, or a back-reference to an object of class T or one derived from
// it. The object may still be being read: a reference does not own it.
template <class T> void GetObjectReference(CStream& stream, T*& object)
{
    object = static_cast<T*>(stream.GetTypedReference(typeid(T)));
}

// PutObject with its arguments in the order that DoForEach1 passes them.
template <class T> void PutObject1(T* object, long stream)
{
    PutObject(*reinterpret_cast<CStream*>(stream), object);
}

inline CStream& operator<<(CStream& s, char v)
{
    s.PutChar(v);
    return s;
}
inline CStream& operator<<(CStream& s, unsigned char v)
{
    s.PutChar(char(v));
    return s;
}
inline CStream& operator<<(CStream& s, bool v)
{
    s.PutChar(v ? 1 : 0);
    return s;
}
inline CStream& operator<<(CStream& s, SInt16 v)
{
    s.PutShort(v);
    return s;
}
inline CStream& operator<<(CStream& s, UInt16 v)
{
    s.PutShort(SInt16(v));
    return s;
}
inline CStream& operator<<(CStream& s, SInt32 v)
{
    s.PutLong(v);
    return s;
}
inline CStream& operator<<(CStream& s, UInt32 v)
{
    s.PutLong(SInt32(v));
    return s;
}
inline CStream& operator<<(CStream& s, double v)
{
    s.PutDouble(v);
    return s;
}
inline CStream& operator<<(CStream& s, const Point& v)
{
    return s << v.v << v.h;
}
inline CStream& operator<<(CStream& s, const Rect& v)
{
    return s << v.top << v.left << v.bottom << v.right;
}

inline CStream& operator>>(CStream& s, char& v)
{
    v = s.GetChar();
    return s;
}
inline CStream& operator>>(CStream& s, unsigned char& v)
{
    v = (unsigned char)s.GetChar();
    return s;
}
inline CStream& operator>>(CStream& s, bool& v)
{
    v = s.GetChar() != 0;
    return s;
}
inline CStream& operator>>(CStream& s, SInt16& v)
{
    v = s.GetShort();
    return s;
}
inline CStream& operator>>(CStream& s, UInt16& v)
{
    v = UInt16(s.GetShort());
    return s;
}
inline CStream& operator>>(CStream& s, SInt32& v)
{
    v = s.GetLong();
    return s;
}
inline CStream& operator>>(CStream& s, UInt32& v)
{
    v = UInt32(s.GetLong());
    return s;
}
inline CStream& operator>>(CStream& s, double& v)
{
    v = s.GetDouble();
    return s;
}
inline CStream& operator>>(CStream& s, Point& v)
{
    return s >> v.v >> v.h;
}
inline CStream& operator>>(CStream& s, Rect& v)
{
    return s >> v.top >> v.left >> v.bottom >> v.right;
}
