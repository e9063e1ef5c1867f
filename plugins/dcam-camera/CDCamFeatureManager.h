#pragma once

// The numbered features of a DCAM camera (1 to 23, exposure excepted): which the open camera supports, their
// ranges, units and values, the camera controls made of them, their part of the grabber's settings record and the
// saved-state strategies that keep the light mode and the sensitivity. Everything it sends to the camera goes
// through its grabber (the camera handle, its trace and its failures).

#include "cameras/DCAMCamera.h"
#include "foundation/CBetterString.h"
#include "toolbox/base/MacTypes.h"

#include <set>
#include <vector>

class CDCamFrameGrabber;
class CLayer;
class CPane;
class CVideoControlPane;

struct TDCamFeatureStruct {
    std::int32_t id = 0;
    float value = 0;
    float min = 0;
    float max = 0;
    float step = 0;
    char units[16] = {};
    std::uint32_t capabilities = 0;

    bool IsTwoState() const { return min == 0 && max == 1 && step == 1; }
};

enum : long { kDCamMaxSavedFeatures = 20 };

// The feature part of the settings record, in the machine's order (the record stores it big-endian).
struct TDCamFeatureSaveStruct {
    std::int32_t count = 0;
    std::int32_t ids[kDCamMaxSavedFeatures] = {};
    float values[kDCamMaxSavedFeatures] = {};
};

// Features with a meaning of their own.
enum : std::int32_t { kDCamGain = 2, kDCamExposureFeature = 14, kDCamCooling = 15, kDCamLightMode = 17 };
enum : std::int32_t { kDCamContrast = 18, kDCamSensitivity = 22, kDCamLastFeature = 23 };
// The feature at index i has the control i + 23, up to 42; 43 and 44 are the grabber's own.
enum : long { kDCamFirstFeatureControl = 23, kDCamLastFeatureControl = 42 };

class CDCamFeatureManager {
public:
    explicit CDCamFeatureManager(CDCamFrameGrabber& grabber);
    virtual ~CDCamFeatureManager() = default;
    CDCamFeatureManager(const CDCamFeatureManager&) = delete;
    CDCamFeatureManager& operator=(const CDCamFeatureManager&) = delete;

    virtual void RegisterFeatures();
    virtual void MakeControls(CPane* enclosure);
    virtual std::set<long> GetListOfControls(bool unused);
    virtual double GetControlValue(long id);
    virtual void SetControlValue(long id, double value);
    virtual double GetFeatureValue(long index);
    virtual void SetFeatureValue(long index, double value);
    virtual double GetFeatureValueFromCamera(long id);
    virtual bool IsSupported(long id);
    virtual void ProgramFeatures();
    virtual void ProgramFeature(long index);
    virtual long GetNumSupportedFeatures();
    virtual TDCamFeatureSaveStruct SaveSettings();
    virtual void RestoreSettings(const TDCamFeatureSaveStruct& saved);
    virtual long GetFeatureIndex(long id);
    virtual void AddUserData(CLayer& layer);
    virtual long FeatureIdToControlId(long id);
    virtual CVideoControlPane* MakeNonStandardControl(CPane* enclosure, long id);
    virtual CBetterString GetNonStandardControlName(long id);
    virtual void TraceParamInq(const DCamFeatureInquiry& inquiry);

    double GetFeatureMin(unsigned long id);
    double GetFeatureMax(unsigned long id);
    CBetterString GetCustomControlName(long id);

    const std::vector<TDCamFeatureStruct>& GetFeatures() const { return features; }
    // The control of the feature at index, 0 for an index that has none (past 40).
    static long ControlOfIndex(long index);

private:
    // The index a control id addresses, -1 for none.
    long IndexOfControl(long id) const;
    DCamFeatureInquiry Inquire(long id, std::uint32_t inFlags);
    void WriteFeature(const TDCamFeatureStruct& feature, float value);
    // A feature the library reported with a range that cannot be used, or a control id it cannot have.
    bool Usable(const DCamFeatureInquiry& inquiry);
    void RegisterStrategies();

    CDCamFrameGrabber& grabber;
    std::vector<TDCamFeatureStruct> features;
};
