#include "ArrowOutline.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// atan of num / den, the quotient of a zero denominator taken as plus or minus infinity; 0 / 0 gives 0.
float AtanOfQuotient(float num, float den)
{
    if (den == 0.0f)
        return num > 0.0f ? kPi / 2 : (num < 0.0f ? -kPi / 2 : 0.0f);
    return std::atan(num / den);
}

short Trunc(float x)
{
    return short(std::trunc(x));
}

short Round(float x)
{
    return short(std::nearbyint(x));
}

Point Offset(Point from, short dh, short dv)
{
    return Point { short(from.v + dv), short(from.h + dh) };
}

Point Along(Point from, float angle, float radius, int sign)
{
    const short dh = Trunc(std::cos(angle) * radius);
    const short dv = Trunc(std::sin(angle) * radius);
    return Offset(from, short(sign * dh), short(sign * dv));
}

bool Same(Point a, Point b)
{
    return a.h == b.h && a.v == b.v;
}

struct EndCorners {
    Point headPlus, headMinus, bodyPlus, bodyMinus;
};

} // namespace

ArrowLineOutline MakeArrowOutline(Point a, Point b, short thickness, const ArrowHeadSize& size)
{
    ArrowLineOutline outline;
    if (Same(a, b))
        return outline;
    const short t = thickness < 1 ? short(1) : thickness;
    const float tf = float(t);
    short ends = size.ends & 3;
    if (size.length == 0 && size.halfWidth == 0)
        ends = ArrowHeadSize::kNoHeads;
    Point p = b;
    Point q = a;
    bool reversed = false;
    if (b.h < a.h) {
        if (ends == ArrowHeadSize::kNoHeads || ends == ArrowHeadSize::kBothHeads)
            std::swap(p, q);
        else
            reversed = true;
    }
    const float theta = AtanOfQuotient(float(p.v - q.v), float(p.h - q.h));
    const short ds = Trunc(std::sin(theta) * tf);
    const short dc = Trunc(std::cos(theta) * tf);
    EndCorners atQ { Offset(q, ds, short(-dc)), Offset(q, short(-ds), dc), {}, {} };
    EndCorners atP { Offset(p, ds, short(-dc)), Offset(p, short(-ds), dc), {}, {} };
    atQ.bodyPlus = atQ.headPlus;
    atQ.bodyMinus = atQ.headMinus;
    atP.bodyPlus = atP.headPlus;
    atP.bodyMinus = atP.headMinus;
    if (ends != ArrowHeadSize::kNoHeads) {
        const float l = float(size.length);
        const float wh = float(size.halfWidth);
        const float beta = AtanOfQuotient(wh, l);
        const float gamma = AtanOfQuotient(tf / 2, l);
        float r = std::sqrt(wh * wh + l * l);
        float r2 = std::sqrt((tf / 2) * (tf / 2) + l * l);
        if (reversed) {
            r = -r;
            r2 = -r2;
        }
        if (ends & ArrowHeadSize::kHeadAtFirst) {
            atQ.headMinus = Along(q, theta + beta, r, 1);
            atQ.headPlus = Along(q, theta - beta, r, 1);
            atQ.bodyMinus = Along(q, theta + gamma, r2, 1);
            atQ.bodyPlus = Along(q, theta - gamma, r2, 1);
        }
        if (ends & ArrowHeadSize::kHeadAtSecond) {
            atP.headPlus = Along(p, theta + beta, r, -1);
            atP.headMinus = Along(p, theta - beta, r, -1);
            atP.bodyPlus = Along(p, theta + gamma, r2, -1);
            atP.bodyMinus = Along(p, theta - gamma, r2, -1);
        }
    }
    outline.q = q;
    outline.p = p;
    if (t == 1) {
        outline.thin = true;
        outline.headAtQ = { q, atQ.headMinus, atQ.headPlus, q };
        outline.headAtP = { p, atP.headMinus, atP.headPlus, p };
        return outline;
    }
    const Point firstHead = reversed ? atQ.headMinus : atQ.headPlus;
    const Point firstBody = reversed ? atQ.bodyMinus : atQ.bodyPlus;
    const Point lastBody = reversed ? atQ.bodyPlus : atQ.bodyMinus;
    const Point lastHead = reversed ? atQ.headPlus : atQ.headMinus;
    outline.polygon = { q, firstHead, firstBody, atP.bodyPlus, atP.headPlus, p, atP.headMinus, atP.bodyMinus, lastBody,
        lastHead, q };
    return outline;
}

bool TransformArrowCorners(Point tip, Point other, short pen, const ArrowHeadSize& size, ArrowHeadCorners* corners)
{
    const float l = float(size.length);
    const float wh = float(size.halfWidth);
    const float hyp = std::sqrt(l * l + wh * wh);
    if (Same(tip, other) || hyp == 0.0f)
        return false;
    float alpha = std::asin(wh / hyp);
    const float dh = float(other.h - tip.h);
    const float theta = AtanOfQuotient(float(other.v - tip.v), dh);
    const float s = float(pen) * std::cos(theta);
    const float e1 = std::sin(theta) * s;
    const float e2 = s * std::cos(theta);
    if (dh < 0)
        alpha -= kPi;
    corners->d = tip;
    corners->c = Offset(tip, Round(e1), Round(e2));
    corners->b = Offset(tip, Round(std::cos(theta - alpha) * hyp), Round(std::sin(theta - alpha) * hyp));
    corners->a = Offset(tip, Round(std::cos(theta + alpha) * hyp + e1), Round(e2 + hyp * std::sin(theta + alpha)));
    return true;
}
