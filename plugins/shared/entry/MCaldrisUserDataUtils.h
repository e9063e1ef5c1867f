#pragma once

// The descriptive user data of a layer (acquisition details and notes) that travel with an image computed from it.

class CBetterString;
class CLayer;

class MCaldrisUserDataUtils {
public:
    // Attaches to result a copy of each of source's variables whose name is one of the descriptive keys, in
    // source's order; other variables of either layer are left alone. A variable that cannot be copied fails the
    // assertion of CVariable::CloneVariable; those copied before it stay.
    static void CopyCaldrisUserData(const CLayer& source, CLayer& result);
    // Exactly, case and blanks included.
    static bool IsDescriptiveKey(const CBetterString& name);
};
