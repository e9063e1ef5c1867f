#pragma once

#include "views/CPane.h"

class CColourTextPane;
class CNeoArrowButton;

// A number field: a value between a minimum and a maximum shown with a fixed number of decimal places beside an
// arrow button. Holding an arrow steps the value, by a step that grows tenfold (the accelerator) every accel
// period up to the accel limit, and announces it as 'ArrF' with a pointer to the value (a double) no more often
// than the send period; the last change is always announced at the release.
class CArrowField : public CPane {
public:
    CArrowField();
    CArrowField(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        short normalIcon, short firstIcon, short secondIcon, double minimum, double maximum, double step);

    virtual void CommonInit();
    // Clamps to the limits and shows the value at once.
    virtual void SetValue(double value);
    virtual double GetValue();
    // The limit setters clamp the value again.
    virtual void SetMin(double minimum);
    virtual double GetMin();
    virtual void SetMax(double maximum);
    virtual double GetMax();
    virtual void SetStep(double step);
    virtual double GetStep();
    virtual void SetDecPlaces(long places);
    virtual long GetDecPlaces();
    virtual CNeoArrowButton* GetArrowPane();
    virtual CColourTextPane* GetTextPane();
    // The timing setters, in ticks, only store.
    virtual void SetSendPeriod(long ticks);
    virtual void SetAccelerator(long factor);
    virtual void SetAccelPeriod(long ticks);
    virtual void SetAccelLimit(long limit);
    // When not 0, the arrow's repeat period is halved once per this period while it is held.
    virtual void SetSpeedUpPeriod(long ticks);
    // Does nothing.
    virtual void SetHelpID(short id, short index);
    virtual void MakePanes(short normalIcon, short firstIcon, short secondIcon);
    virtual void ClickUp();
    virtual void ClickDown();
    virtual void ClickReleased();

    long GetMultiplier() const { return multiplier; }

    // The arrow's repeats step the value; its release ends the hold.
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // Then the three icon ids (offsets 22, 24, 26), minimum (28), maximum (36), step (44) and value (52).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

protected:
    // After each step: the announcement, the arrow's speed-up and the growth of the multiplier.
    void AfterStep();

    double minimum;
    double maximum;
    double step;
    double value;
    long decPlaces;
    UInt32 nextSendTime;
    long sendPeriod;
    long speedUpPeriod;
    UInt32 nextSpeedUpTime;
    long accelerator;
    long multiplier;
    long accelPeriod;
    long accelLimit;
    UInt32 nextAccelTime;
    Boolean changePending;
    CNeoArrowButton* arrowPane;
    CColourTextPane* textPane;
};

TCL_DECLARE_CLASS_INFO(CArrowField)
