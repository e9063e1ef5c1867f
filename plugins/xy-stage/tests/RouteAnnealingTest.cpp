/*
 * Tests the route finder from the bottom up: its random sources against an outside reference, the
 * cost of its two kinds of move against a full recount of the tour, and then complete runs over
 * point lists. The low-level routines take arrays counted from 1 with entry 0 unused, while the
 * orders written into the points count from 0.
 */
#include "RouteAnnealing.h"
#include "XYPointInfoRec.h"
#include "foundation/CArray.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

using quorvex_test::FailureOf;

namespace {

CArray PointList(const std::vector<std::pair<double, double>>& places)
{
    CArray points(sizeof(XYPointInfoRec));
    for (auto [x, y] : places) {
        XYPointInfoRec point;
        point.x = x;
        point.y = y;
        // No list here is long enough to have a 777th stop, so a record that still shows this
        // value was never written.
        point.pathOrder = 777;
        points.Add(&point);
    }
    return points;
}

std::vector<SInt16> Orders(const CArray& points)
{
    std::vector<SInt16> orders;
    for (long n = 1; n <= points.GetNumItems(); ++n) {
        XYPointInfoRec point;
        points.GetArrayItem(&point, n);
        orders.push_back(point.pathOrder);
    }
    return orders;
}

// The closed tour through the points in ascending route order.
double RouteLength(const std::vector<std::pair<double, double>>& places, const std::vector<SInt16>& orders)
{
    // Turns the orders round, from the stop of each point to the point at each stop: orders 2, 0,
    // 1 give visits 1, 2, 0. The orders must be exactly 0 to n - 1, each once, since they are used
    // as indices.
    std::vector<size_t> visit(places.size());
    for (size_t n = 0; n < places.size(); ++n)
        visit[size_t(orders[n])] = n;
    double length = 0;
    for (size_t k = 0; k < visit.size(); ++k) {
        auto [ax, ay] = places[visit[k]];
        // The modulo joins the last stop to the first.
        auto [bx, by] = places[visit[(k + 1) % visit.size()]];
        length += std::hypot(ax - bx, ay - by);
    }
    return length;
}

float TourLength(const std::vector<float>& x, const std::vector<float>& y, const std::vector<int>& order, int n)
{
    float length = 0;
    for (int i = 1; i <= n; ++i) {
        // The last position is followed by position 1, which closes the tour.
        const int j = i == n ? 1 : i + 1;
        length += std::hypot(x[size_t(order[size_t(i)])] - x[size_t(order[size_t(j)])],
            y[size_t(order[size_t(i)])] - y[size_t(order[size_t(j)])]);
    }
    return length;
}

} // namespace

TEST(RouteAnnealing, RandomSourcesFollowTheSubtractiveAndShiftRegisterReferences)
{
    constexpr int kCount = 2000;
    // The script prints one hexadecimal word for each draw and then all the shift register bits as
    // a single word, so they are read in that order.
    std::istringstream reference(quorvex_test::CommandOutput(
        "/usr/bin/python3 '" + quorvex_test::TestDataPath("subtractive_reference.py") + "' " + std::to_string(kCount)));
    long seed = -1;
    for (int n = 0; n < kCount; ++n) {
        std::string expected;
        reference >> expected;
        char ours[9];
        // The bit patterns are compared, not the printed values, so even a difference in the last
        // place of the float fails.
        std::snprintf(ours, sizeof ours, "%08x", std::bit_cast<UInt32>(route::ran3(&seed)));
        ASSERT_EQ(ours, expected) << "draw " << n;
        // Each draw leaves the seed positive, so the next one continues the sequence rather than
        // starting it again.
        EXPECT_EQ(seed, 1);
    }
    std::string bits;
    reference >> bits;
    ASSERT_EQ(bits.size(), size_t(kCount));
    unsigned long shift = 111;
    std::string ourBits;
    for (int n = 0; n < kCount; ++n)
        ourBits += char('0' + route::irbit1(&shift));
    EXPECT_EQ(ourBits, bits);

    // A negative seed starts the sequence again.
    seed = -1;
    const float first = route::ran3(&seed);
    seed = -1;
    EXPECT_EQ(route::ran3(&seed), first);
}

TEST(RouteAnnealing, MoveCostsAreTheChangeOfTheTourLength)
{
    constexpr int n = 40;
    // A fixed seed keeps the trials the same from run to run.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(0, 1000);
    std::vector<float> x(n + 1), y(n + 1);
    std::vector<int> order(n + 1);
    for (int i = 1; i <= n; ++i) {
        x[size_t(i)] = place(random);
        y[size_t(i)] = place(random);
        order[size_t(i)] = i;
    }
    std::uniform_int_distribution<int> position(1, n);
    for (int trial = 0; trial < 400; ++trial) {
        int p[7] = {};
        p[1] = position(random);
        p[2] = position(random);
        // One more than the number of positions outside the stretch from the first to the second,
        // going round the end if need be: with 5 and 10 of 40 it is 35. Below 3, fewer than two
        // positions are left outside, and the trial is skipped.
        const int nn = 1 + ((p[1] - p[2] + n - 1) % n);
        if (nn < 3)
            continue;
        const float before = TourLength(x, y, order, n);
        float de = 0;
        if (trial % 2 == 0) {
            // The cost is worked out from the order as it stands, so it has to be asked for before
            // the move is made.
            de = route::revcst(x.data(), y.data(), order.data(), n, p);
            route::reverse(order.data(), n, p);
        } else {
            // Picks a position outside the stretch whose successor is outside too. With 5 and 10
            // of 40 it runs from 11 round to 3, and the stretch goes in between it and the next.
            p[3] = 1 + ((p[2] + std::uniform_int_distribution<int>(0, nn - 3)(random)) % n);
            de = route::trncst(x.data(), y.data(), order.data(), n, p);
            route::trnspt(order.data(), n, p);
        }
        // The tolerance covers rounding in the two sums of forty float distances.
        EXPECT_NEAR(TourLength(x, y, order, n) - before, de, 0.05f) << trial;
        std::vector<int> sorted(order.begin() + 1, order.end());
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> all(n);
        std::iota(all.begin(), all.end(), 1);
        ASSERT_EQ(sorted, all) << "the tour stays a tour, trial " << trial;
    }
}

TEST(RouteAnnealing, TheRouteStartsAtTheGivenPointAndIsTheSameEveryTime)
{
    // Points on a circle, listed out of order: the shortest closed tour goes round the circle.
    std::vector<std::pair<double, double>> places;
    // Shuffled with a fixed seed, so the list order gives no help and the result can be repeated.
    std::mt19937 random(11);
    std::vector<int> angles(60);
    std::iota(angles.begin(), angles.end(), 0);
    std::shuffle(angles.begin(), angles.end(), random);
    for (int a : angles)
        places.emplace_back(5000 + 4000 * std::cos(a * 6.283185307 / 60), 5000 + 4000 * std::sin(a * 6.283185307 / 60));
    CArray points = PointList(places);
    AnnealCArray(&points, 17);
    const std::vector<SInt16> orders = Orders(points);
    // The start is counted from 1, so point 17 is entry 16 here.
    EXPECT_EQ(orders[16], 0);
    std::vector<SInt16> sorted = orders;
    std::sort(sorted.begin(), sorted.end());
    // Every order must occur once before the length can be worked out, as they serve as indices
    // there.
    for (size_t n = 0; n < sorted.size(); ++n)
        ASSERT_EQ(sorted[n], SInt16(n));
    // Sixty chords of a circle of radius 4000, each about 418.7 long, come to about 25121.
    const double perimeter = 60 * 2 * 4000 * std::sin(3.14159265358979 / 60);
    EXPECT_NEAR(RouteLength(places, orders), perimeter, 1.0);

    // The list's order and the points themselves are untouched; a second run gives the same route.
    XYPointInfoRec first;
    points.GetArrayItem(&first, 1);
    EXPECT_EQ(first.x, places[0].first);
    AnnealCArray(&points, 17);
    EXPECT_EQ(Orders(points), orders);
    AnnealCArray(&points, 3);
    EXPECT_EQ(Orders(points)[2], 0);
}

TEST(RouteAnnealing, FewPointsEndAtOnceAndABadStartChangesNothing)
{
    // Each list starts from its own last point, so the first stop is not simply the first record,
    // except in the list of one.
    for (size_t count = 1; count <= 4; ++count) {
        std::vector<std::pair<double, double>> places;
        for (size_t n = 0; n < count; ++n)
            places.emplace_back(double(n * 10), double(n * n));
        CArray points = PointList(places);
        AnnealCArray(&points, short(count));
        std::vector<SInt16> orders = Orders(points);
        EXPECT_EQ(orders[count - 1], 0) << count;
        std::sort(orders.begin(), orders.end());
        for (size_t n = 0; n < count; ++n)
            EXPECT_EQ(orders[n], SInt16(n)) << count;
    }
    CArray empty = PointList({});
    // An empty list is accepted even though it has no point 1 to start from.
    AnnealCArray(&empty, 1);
    CArray two = PointList({ { 0, 0 }, { 1, 1 } });
    for (short start : { short(0), short(3), short(-1) }) {
        EXPECT_EQ(FailureOf([&] { AnnealCArray(&two, start); }), paramErr) << start;
        // Both records still hold their 777, so the start was refused before anything was written.
        EXPECT_EQ(Orders(two), (std::vector<SInt16> { 777, 777 }));
    }
}
