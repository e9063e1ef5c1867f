#pragma once

// A short route through the stored stage points: a closed tour found by simulated annealing with segment reversal
// and segment transport moves and the Metropolis acceptance test, cut at the point the route starts from. Arrays
// are indexed from 1 to n; position i of the tour visits point order[i]. A move is described by six tour
// positions p[1]..p[6] (p[0] unused). The random state restarts with every run, so the same points in the same
// order always give the same route.

#include "toolbox/base/MacTypes.h"

#include <functional>

class CArray;

namespace route {

// Knuth's subtractive generator: a negative seed (or the first call) restarts it, and the seed becomes 1.
float ran3(long* seed);
// The next bit of a 32-bit shift register (taps 17, 4, 1 and 0); the register moves on by one.
int irbit1(unsigned long* iseed);
// Accepts an improvement always, a worsening de with probability exp(-de / t) drawn from ran3.
bool metrop(float de, float t);
// The change of tour length when the tour between positions p[1] and p[2] is reversed; fills p[3] and p[4].
float revcst(const float x[], const float y[], const int order[], int n, int p[]);
void reverse(int order[], int n, const int p[]);
// The change of tour length when the segment p[1]..p[2] moves between positions p[3] and p[4]; fills p[4]..p[6].
float trncst(const float x[], const float y[], const int order[], int n, int p[]);
void trnspt(int order[], int n, const int p[]);

// One temperature step done: step (1 to 100); false when the user asked to stop.
using StepProgress = std::function<bool(long step)>;
// Shortens the closed tour order[1..n] in place, reporting each temperature step.
void AnnealTour(float x[], float y[], int order[], int n, const StepProgress& progress);
// The same, under a progress dialog the user can stop.
void anneal(float x[], float y[], int order[], int n);

} // namespace route

// Writes each point's place on a short route from point start (1-based) into its route order: the start point
// gets 0, the others 1 to n - 1 going backwards round the tour. points is a CArray of XYPointInfoRec, whose order
// is not changed. -108 without memory and -50 for a start outside the list or more points than a route order
// holds, before anything changes.
void AnnealCArray(CArray* points, short start);
