#pragma once

// The application's short sounds ('snd ' resources), played without waiting on the sound kit's channels.

#include "toolbox/base/MacTypes.h"

// Set by the sound kit when a finished sound wants an `IdleQXSound`.
extern Boolean gAttnFlag;
// While false, nothing is played.
extern Boolean gSoundOn;

// Starts the kit with four channels; called once at start-up.
void InitQXSound();
// Reclaims the channels of finished sounds when the kit asked for it.
void IdleQXSound();
// Stops every sound and closes the kit; called once at exit.
void KillQXSound();
// The 'snd ' resource id: -192 when missing (whether or not sound is on), 0 while sound is off, else the
// kit's answer (1: every channel busy, nothing plays). The resource is not released.
OSErr PlaySoundRes(short id);
// 0 while sound is off; a null handle fails with -108; else the kit's answer. The callback is not used.
OSErr PlaySound(Handle sound, void* callback);
