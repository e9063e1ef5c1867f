#pragma once

// The ludl-devices module: up to five Ludl controllers, each with a focus drive, an XY stage, up to ten filter
// wheels and up to fifteen shutters on up to five cards. It makes the devices when the device managers invite
// them, hands each over, and deletes them when the managers say so; a status checker per controller, made at
// start-up, tells whether the controller answers, and a controller that comes online later has its firmware
// logged and its cards probed, one question per idle pass, so that a controller that answers slowly or stops
// answering never holds the event loop. Its preferences hold the controller count, the focus drive's travel and
// resolution, the stage's scale and the two smooth-move switches, in one 104-byte big-endian record.

#include "automation/CAutoModule.h"

#include <array>

class CLudlFDrive;
class CLudlFilterwheel;
class CLudlShutter;
class CLudlStatusChecker;
class CLudlXYStage;
class CSerialDevice;

class CLudl : public CAutoModule {
public:
    enum : long { kMaxControllers = 5, kCards = 5, kWheelsPerCard = 2, kShuttersPerCard = 3 };
    enum : size_t { kWheelSlots = 50, kShutterSlots = 75 };
    enum : Size { kPrefsSize = 104 };

    // The preference record, as stored.
    struct Prefs {
        UInt16 focusFit = 1;
        UInt16 focusResolution = 4;
        UInt16 controllers = 1;
        bool stageSmoothMove = true;
        bool focusSmoothMove = true;
        double micronsPerUnit = 0;
    };

    explicit CLudl(CPlugIn* plugIn);
    ~CLudl() override;

    short DispatchPlugMessage(short message, void* data) override;
    void AppStartingUp() override;
    void Idle() override;
    Handle InitPrefs() override;
    void EnterPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void ExitPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void PrefsUpdated(Handle prefs) override;

    virtual long GetDeviceCount();
    // Appends " (<base name> <n>)" with more than one controller.
    virtual void AppendDeviceName(CBetterString& name, long controller);
    virtual void RegisterFocusDevices();
    virtual void DeleteFocusDevices();
    virtual void RegisterStageDevices();
    virtual void DeleteStageDevices();
    virtual void RegisterFilterDevices();
    virtual void RegisterShutterDevices();
    virtual void DeleteFilterShutterDevices();
    virtual void FinishSerialDevices();

    static Prefs ReadPrefs(Handle record);
    static void WritePrefs(const Prefs& prefs, Handle record);
    // Micrometres per focus step of a travel code (1: 2000 µm, 2: 100 µm) and a resolution code (0..6).
    static double MicronsPerStep(long fit, long resolution);

    CLudlFDrive* GetFocusDrive(long controller) const { return itsFocusDrives.at(size_t(controller)); }
    CLudlXYStage* GetStage(long controller) const { return itsStages.at(size_t(controller)); }
    CLudlFilterwheel* GetWheel(size_t slot) const { return itsWheels.at(slot); }
    CLudlShutter* GetShutter(size_t slot) const { return itsShutters.at(slot); }
    CLudlStatusChecker* GetChecker(long controller) const { return itsCheckers.at(size_t(controller)); }

    // Whether the cards of the controller are being probed from idle time.
    bool Surveying(long controller) const { return itsSurveys.at(size_t(controller)).running; }

private:
    // The cells of one controller's cards as idle time walks them: its wheels, then its shutters.
    enum : long { kWheelCells = kCards * kWheelsPerCard, kSurveyCells = kWheelCells + kCards * kShuttersPerCard };
    // The walk over the cards of a controller that came online, one probe at a time.
    struct Survey {
        bool running = false;
        long cell = 0;
        CLudlFilterwheel* wheel = nullptr;
        CLudlShutter* shutter = nullptr;
    };

    // A device of controller c set up and probed: 0, or the error that dropped it.
    template <class Device> short Probe(Device* device);
    // Hands a probed device over into its slot, or drops it: true when its error gives the controller up.
    template <class Device> bool Conclude(Device*& slot, Device* device, short error);
    // The probe under way of a survey, once it is over: concluded into its slot. True when the survey goes on.
    template <class Device, size_t N>
    bool ConcludeSurveyed(Survey& survey, Device*& probing, std::array<Device*, N>& slots, size_t slot);
    // The next cell of a survey whose slot is empty gets its device made, set up and its probe started.
    void SurveyNextCell(long controller);
    void StepSurvey(long controller);
    void EndSurveys();
    // The slot of a card's unit (0-based) of a controller, among the devices of its kind.
    static size_t CardSlot(long controller, long perCard, long card, long unit);
    static size_t SurveyedSlot(long controller, long cell);
    // Walks the slots of one kind over every card of every controller, as the module probes them.
    template <class Device, size_t N, class Make>
    void RegisterCardDevices(std::array<Device*, N>& slots, long perCard, Make make);
    void RegisterCards();
    // Whether the line of controller c is known to be silent.
    bool LineSilent(long controller) const;
    // Whether idle time starts a survey of controller c's cards now.
    bool SurveyDue(long controller, bool cameOnline);
    // Sets a device up on its line; a failure is logged and the device kept.
    void SetUp(CSerialDevice& device);

    long itsControllers = 1;
    std::array<CLudlFDrive*, kMaxControllers> itsFocusDrives {};
    std::array<CLudlXYStage*, kMaxControllers> itsStages {};
    std::array<CLudlFilterwheel*, kWheelSlots> itsWheels {};
    std::array<CLudlShutter*, kShutterSlots> itsShutters {};
    std::array<CLudlStatusChecker*, kMaxControllers> itsCheckers {};
    std::array<Boolean, kMaxControllers> itsLastOnline {};
    // The controllers given up in the registration under way.
    std::array<Boolean, kMaxControllers> itsGivenUp {};
    // The controllers given up on a line found silent: their cards are surveyed once the line is heard again.
    std::array<Boolean, kMaxControllers> itsSurveyWhenHeard {};
    std::array<Survey, kMaxControllers> itsSurveys {};
    Boolean itsFiltersRegistered = false;
};

extern CLudl* gModule;
extern short gRB;
