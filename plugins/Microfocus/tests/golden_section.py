# The focus search written again from its description, on a scene whose contrast falls off linearly from a peak:
# prints every move the search asks for, one per line. Arguments: lower limit, upper limit, peak (offsets), falloff
# (units of distance for one grey level of contrast).
import math
import sys

C = 0.38196601
R = 0.61803399


FALLOFF = float(sys.argv[4])


def contrast(z, peak):
    return max(1, 200 - math.floor(abs(z - peak) / FALLOFF))


def measure(z, peak):
    return 1.0 / contrast(z, peak)


def search(lo, hi, peak):
    z = 0.0
    moves = []
    cur = 0.0
    done = False
    f1 = f2 = a = b = x1 = x2 = float('nan')
    for k in range(0, 100):
        if done or k > 20:
            break
        if k == 0:
            a, b, cur = lo, hi, 0.0
            if abs(lo) > abs(hi):
                x1, x2, target = 0.0, C * hi, 0.0
            else:
                x2, x1 = 0.0, C * lo
                target = x1
        elif k == 1:
            f1 = measure(z, peak)
            target = x2
        elif k == 2:
            f2 = measure(z, peak)
        elif f1 > f2:
            f1 = f2
            f2 = measure(z, peak)
        else:
            f2 = f1
            f1 = measure(z, peak)
        if k >= 2:
            if abs(b - a) > 3.0 or math.isnan(abs(b - a)):
                if f1 > f2:
                    a = x1
                    x1 = x2
                    x2 = R * x1 + C * b
                    target = x2
                else:
                    b = x2
                    x2 = x1
                    x1 = R * x2 + C * a
                    target = x1
            else:
                done = True
                target = x1 if f2 > f1 else x2
        delta = target - cur
        cur = target
        if not (abs(delta) >= 1.0 or math.isnan(delta)):
            break
        moves.append(delta)
        z += delta
    return moves


for move in search(float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])):
    print(repr(move))
