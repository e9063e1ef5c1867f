/*
 * Orders stage points along a short closed tour by simulated annealing and stores each point's
 * place on it. AnnealCArray copies the coordinates into arrays counted from 1, lets anneal run
 * AnnealTour under a progress dialog, then cuts the finished tour at the start point. Each trial
 * picks a segment, has revcst or trncst price the change, and applies it with reverse or trnspt
 * only if the Metropolis test accepts it. The price functions also fill in positions of p that the
 * transport needs, so they must run first. All random fractions come from one shared generator
 * state, gRan3.
 */
#include "RouteAnnealing.h"

#include "XYPointInfoRec.h"
#include "controls/CProgress.h"
#include "foundation/CArray.h"
#include "foundation/Failure.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace route {

namespace {

constexpr long kMBig = 1000000000;
constexpr long kMSeed = 161803398;
constexpr long kMZ = 0;
constexpr double kFac = 1.0e-9;
constexpr long kSteps = 100;
constexpr float kStartTemperature = 0.5f;
constexpr double kCooling = 0.9;

// Entries 1 to 55 of ma are used and entry 0 stays idle. The two indices walk the ring in step, 31
// places apart.
struct SubtractiveState {
    long ma[56] = {};
    int inext = 0;
    int inextp = 0;
    bool initialised = false;
};

SubtractiveState gRan3;

void Restart(SubtractiveState& s, long seed)
{
    s.initialised = true;
    long mj = (kMSeed - std::labs(seed)) % kMBig;
    s.ma[55] = mj;
    long mk = 1;
    for (int i = 1; i <= 54; ++i) {
        // As 21 and 55 share no factor, i from 1 to 54 reaches each of the entries 1 to 54 exactly
        // once: 21, 42, 8 and so on.
        const int ii = (21 * i) % 55;
        s.ma[ii] = mk;
        mk = mj - mk;
        if (mk < kMZ)
            mk += kMBig;
        mj = s.ma[ii];
    }
    // Four passes of subtracting another entry mix the table, so early draws do not show the
    // regular way it was filled.
    for (int k = 1; k <= 4; ++k) {
        for (int i = 1; i <= 55; ++i) {
            s.ma[i] -= s.ma[1 + (i + 30) % 55];
            if (s.ma[i] < kMZ)
                s.ma[i] += kMBig;
        }
    }
    // NextDraw advances both indices before use, so the first draw subtracts entry 32 from entry
    // 1.
    s.inext = 0;
    s.inextp = 31;
}

inline float NextDraw(SubtractiveState& s, long* seed)
{
    if (*seed < 0 || !s.initialised) {
        Restart(s, *seed);
        *seed = 1;
    }
    if (++s.inext == 56)
        s.inext = 1;
    if (++s.inextp == 56)
        s.inextp = 1;
    long mj = s.ma[s.inext] - s.ma[s.inextp];
    if (mj < kMZ)
        mj += kMBig;
    s.ma[s.inext] = mj;
    return float(double(mj) * kFac);
}

// Below this exponent the acceptance probability is 0 in single precision, so no draw can be under it.
constexpr float kNoChance = -104.0f;

inline bool Accept(float de, float t)
{
    if (de < 0.0f)
        return true;
    // A positive seed continues the running sequence; a negative one would restart it in the
    // middle of a run.
    long unused = 1;
    const float r = NextDraw(gRan3, &unused);
    // With de and t both 0.5 the exponent is -1, and the worse tour is taken when the draw is
    // below about 0.37.
    const float exponent = -de / t;
    return exponent >= kNoChance && r < std::exp(exponent);
}

// The length of the link between the points at tour positions a and b.
inline float Link(const float x[], const float y[], const int order[], int a, int b)
{
    const float dx = x[order[a]] - x[order[b]];
    const float dy = y[order[a]] - y[order[b]];
    return std::sqrt(dx * dx + dy * dy);
}

// A tour position from 1 to 2n brought into 1..n.
inline int Wrap(int position, int n)
{
    return position > n ? position - n : position;
}

// A count from 0 to 2n - 1 taken modulo n.
inline int Modulo(int value, int n)
{
    return value >= n ? value - n : value;
}

} // namespace

float ran3(long* seed)
{
    return NextDraw(gRan3, seed);
}

// The register must not start at 0, as it would then stay 0 and give only zeros. From 111 the
// tapped bits are 0, 0, 1 and 1, so the first bit is 0 and the register becomes 222.
int irbit1(unsigned long* iseed)
{
    const unsigned long value = *iseed;
    const int bit = int(((value >> 17) ^ (value >> 4) ^ (value >> 1) ^ value) & 1UL);
    *iseed = ((value << 1) & 0xFFFFFFFFUL) | unsigned(bit);
    return bit;
}

bool metrop(float de, float t)
{
    return Accept(de, t);
}

// p[3] is the position before the segment and p[4] the one after it. Links inside the segment keep
// their length when reversed, so only the two end links are exchanged.
float revcst(const float x[], const float y[], const int order[], int n, int p[])
{
    p[3] = Wrap(p[1] + n - 1, n);
    p[4] = Wrap(p[2] + 1, n);
    return -Link(x, y, order, p[1], p[3]) - Link(x, y, order, p[2], p[4]) + Link(x, y, order, p[1], p[4])
        + Link(x, y, order, p[2], p[3]);
}

// Swaps pairs from both ends inwards, wrapping past n. For n = 10 and a segment from 9 to 2 there
// are two swaps: 9 with 2 and 10 with 1.
void reverse(int order[], int n, const int p[])
{
    const int m = (1 + ((p[2] - p[1] + n) % n)) / 2;
    for (int j = 1; j <= m; ++j) {
        const int k = 1 + ((p[1] + j - 2) % n);
        const int l = 1 + ((p[2] - j + n) % n);
        std::swap(order[k], order[l]);
    }
}

float trncst(const float x[], const float y[], const int order[], int n, int p[])
{
    p[4] = Wrap(p[3] + 1, n);
    p[5] = Wrap(p[1] + n - 1, n);
    p[6] = Wrap(p[2] + 1, n);
    return -Link(x, y, order, p[2], p[6]) - Link(x, y, order, p[1], p[5]) - Link(x, y, order, p[3], p[4])
        + Link(x, y, order, p[1], p[3]) + Link(x, y, order, p[2], p[4]) + Link(x, y, order, p[5], p[6]);
}

// Joins three pieces that together make up the whole tour: the segment, then p[4]..p[5], then
// p[6]..p[3]. For n = 10 and p[1..3] = 2, 4, 7 the new sequence of old positions is 2 3 4, 8 9 10
// 1, 5 6 7. It may begin at another point, which does not matter for a closed tour.
void trnspt(int order[], int n, const int p[])
{
    const int m1 = 1 + ((p[2] - p[1] + n) % n);
    const int m2 = 1 + ((p[5] - p[4] + n) % n);
    const int m3 = 1 + ((p[3] - p[6] + n) % n);
    // The pieces are read from order while the new tour is built, so it cannot be written in
    // place.
    std::vector<int> scratch(size_t(n) + 1);
    int nn = 1;
    for (auto [from, count] : { std::pair { p[1], m1 }, std::pair { p[4], m2 }, std::pair { p[6], m3 } }) {
        for (int j = 0; j < count; ++j)
            scratch[size_t(nn++)] = order[Wrap(from + j, n)];
    }
    for (int j = 1; j <= n; ++j)
        order[j] = scratch[size_t(j)];
}

// Needs n of at least 4, because the segment choice below repeats until two positions lie outside
// the segment. Each accepted move permutes order, so the tour is complete whenever the search
// stops.
void AnnealTour(float x[], float y[], int order[], int n, const StepProgress& progress)
{
    float t = kStartTemperature;
    long seed = -1;
    unsigned long bits = 111;
    // Ten points get at most 1000 trials at each temperature, cut short after 100 accepted moves.
    const long maxTrials = 100L * n;
    const long enoughAccepted = 10L * n;
    long step = 1;
    for (; step <= kSteps; ++step) {
        if (!progress(step))
            break;
        long accepted = 0;
        int p[7] = {};
        for (long trial = 1; trial <= maxTrials; ++trial) {
            int nn = 0;
            do {
                p[1] = 1 + int(float(n) * NextDraw(gRan3, &seed));
                p[2] = 1 + int(float(n - 1) * NextDraw(gRan3, &seed));
                // p[2] is drawn from one value fewer and moved past p[1], so the two always
                // differ: with p[1] = 4, a 4 becomes 5 and a 3 stays.
                if (p[2] >= p[1])
                    ++p[2];
                // nn is one more than the number of positions outside the segment. For n = 10 and
                // a segment from 2 to 4 it is 8, with 7 outside.
                nn = 1 + Modulo(p[1] - p[2] + n - 1, n);
            } while (nn < 3);
            if (irbit1(&bits) == 0) {
                // Picks a position after the segment but never the one just before p[1], where the
                // move would change nothing. In the same example p[3] falls between 5 and 10.
                p[3] = 1 + Modulo(p[2] + int(float(std::abs(nn - 2)) * NextDraw(gRan3, &seed)), n);
                const float de = trncst(x, y, order, n, p);
                if (Accept(de, t)) {
                    ++accepted;
                    trnspt(order, n, p);
                }
            } else {
                const float de = revcst(x, y, order, n, p);
                if (Accept(de, t)) {
                    ++accepted;
                    reverse(order, n, p);
                }
            }
            if (accepted >= enoughAccepted)
                break;
        }
        t = float(double(t) * kCooling);
        // A temperature at which no move was accepted ends the search, since cooling further only
        // makes worsening moves less likely.
        if (accepted == 0)
            break;
    }
    // After an early end the remaining steps are still reported, so the progress display reaches
    // its end; the answers no longer count.
    for (long rest = step + 1; rest <= kSteps; ++rest)
        progress(rest);
}

void anneal(float x[], float y[], int order[], int n)
{
    const unsigned char noTitle[] = { 0 };
    CProgress dialog(kSteps, noTitle, 1, 120);
    dialog.SetMessage(CBetterString("Calculating Path..."));
    AnnealTour(x, y, order, n, [&dialog](long step) { return bool(dialog.Update(step)); });
}

} // namespace route

namespace {

// The tour is only worth searching from four points on: three or fewer make every tour the same loop.
constexpr long kFewestToSearch = 4;

} // namespace

void AnnealCArray(CArray* points, short start)
{
    if (!points)
        Failure(memFullErr, 0);
    const long n = points->GetNumItems();
    if (n == 0)
        return;
    // The largest place written is n - 1, and 32767 is the most a 16-bit route order holds.
    if (start < 1 || start > n || n > 32768)
        Failure(paramErr, 0);
    std::vector<float> x;
    std::vector<float> y;
    std::vector<int> order;
    try {
        x.resize(size_t(n) + 1);
        y.resize(size_t(n) + 1);
        order.resize(size_t(n) + 1);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    for (long i = 1; i <= n; ++i) {
        XYPointInfoRec point;
        points->GetArrayItem(&point, i);
        x[size_t(i)] = float(point.x);
        y[size_t(i)] = float(point.y);
        order[size_t(i)] = int(i);
    }
    if (n >= kFewestToSearch)
        route::anneal(x.data(), y.data(), order.data(), int(n));
    // order is a permutation of 1 to n and start lies in that range, so the search always ends.
    long p = 1;
    while (order[size_t(p)] != start)
        ++p;
    // Starts just after the start point and counts down. With the tour 3 1 5 2 4 and start 1, p is
    // 2: points 5, 2, 4, 3 get 4, 3, 2, 1, and point 1 comes last with 0.
    for (long k = 1; k <= n; ++k) {
        const long number = order[size_t(((p + k - 1) % n) + 1)];
        XYPointInfoRec point;
        points->GetArrayItem(&point, number);
        point.pathOrder = SInt16(n - k);
        points->SetArrayItem(&point, number);
    }
}
