#pragma once

// The Leica CTR stand as the microscope manager sees it: objective nosepiece (unit 76), lamp (77), auto-lowering,
// manual controls, light path (80) and, on the newer stands, the contrast method, with a menu of the stand's
// contrast modes in the microscope palette's menu bar. It finds at start what the stand offers and polls it from
// the idle time.

#include "shared/devices/CMicroscope.h"

#include <vector>

class CLeicaCTRMicroscope : public CMicroscope {
public:
    enum : long { kUnknownModel = 0, kOlderModel = 1, kNewerModel = 2 };
    enum : SInt32 { kPollTimeout = 30, kPollPriority = 100 };
    // The questions of what the stand is and offers: its model, what it has, in this order, and a newer stand's
    // contrast modes.
    enum : long { kModelQuestion = 70001, kContrastMaskQuestion = 70026 };
    static constexpr long kCapabilityQuestions[] = { 77024, 76001, 80001, 76031, 70006 };

    CLeicaCTRMicroscope();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void UpdateStatus() override;
    void SetLampVolts(double volts, unsigned char async) override;
    void SetManualControlsEnable(unsigned char on) override;
    void SetAutoLowering(unsigned char on, unsigned char async) override;
    bool AutoLoweringEnabled() override;
    void SetObjPosition(long position, unsigned char async) override;
    void GetLightPathList(CStringTable& paths) override;
    void SetLightPath(long path) override;
    void AddCustomMenu(CMiniMBarPane* menuBar) override;
    void UpdateCustomMenu(CMiniMBarPane* menuBar) override;
    void DoMenuCommand(long command) override;
    void RemoveCustomMenu(CMiniMBarPane* menuBar) override;

    virtual void UpdateObjective();
    virtual void UpdateLamp();
    virtual void UpdateAutoLower();
    virtual void UpdateLightpath();
    virtual void UpdateContrastMode();
    virtual void UpdateCapabilities();
    virtual void UpdateVersionInfo();
    virtual void UpdateContrastInfo();
    // Sets the contrast mode of that index of the supported modes; an index outside them fails with -50.
    virtual void SetContrastMode(unsigned long index);
    virtual unsigned long GetContrastMode();
    virtual std::vector<unsigned long> GetSupportedContrastModes();
    virtual CBetterString GetContrastModeName(unsigned long code);
    virtual long GetScopeModel();
    virtual double ValueToVolts(long value);
    virtual long VoltsToValue(double volts);

    // The microscope manager's current microscope when it is a Leica CTR stand; null otherwise or without the
    // manager.
    static CLeicaCTRMicroscope* Current();
    // The same, only when it is a newer stand with its contrast modes.
    static CLeicaCTRMicroscope* CurrentNewer();

    // The contrast codes of the stand's mask: its last character stands for code 0, its first for code 15; 12504
    // unless it is sixteen characters of 0 and 1.
    static std::vector<unsigned long> CodesOfMask(const CBetterString& mask);

    // The steps of UpdateVersionInfo, UpdateCapabilities and UpdateContrastInfo, for asking the questions without
    // waiting: each Begin before its questions (BeginContrastInfo: false when a stand has no contrast modes to
    // ask), each answer's result string taken (it may fail 12504 and only sets fields, also on the queue's thread),
    // and FinishCapabilities after the capability questions, which tells the objective count and the capabilities.
    void BeginVersionInfo();
    void BeginCapabilities();
    bool BeginContrastInfo();
    void TakeAnswer(long question, const CBetterString& result);
    void FinishCapabilities();
    // Whether a question of those logs its failure.
    static bool LogsErrors(long question);

private:
    void Poll(long number);
    void Request(const CBetterString& text, bool async, SInt32 timeout = 300, SInt32 id = 0);
    CBetterString Query(const CBetterString& text, bool logErrors = false);
    // Broadcasts a changed objective count that an answer took.
    void TellObjectiveCount();

    Boolean itsAutoLowerDue = true;
    short itsLampMaximum = 2550;
    long itsManualCommand = 70005;
    long itsScopeModel = kUnknownModel;
    unsigned long itsContrastMode = 0;
    std::vector<unsigned long> itsContrastModes;
    bool itsCountToTell = false;
};
