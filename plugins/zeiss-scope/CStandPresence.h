#pragma once

// Whether a stand counts as online from its probes' outcomes: one answer brings it online, the third failure
// counted since then takes it offline. While online a success does not reset the count; while offline a failure
// changes nothing.

class CStandPresence {
public:
    enum : long { kFailuresToOffline = 3 };

    void Answered();
    void Failed();
    bool IsOnline() const { return itsOnline; }
    long GetFailures() const { return itsFailures; }

private:
    long itsFailures = 0;
    bool itsOnline = false;
};
