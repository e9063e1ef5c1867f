#!/usr/bin/python3
"""Reference corners of arrow lines and heads in single precision, one case per argument
"ah,av,bh,bv,t,ends,L,Wh"; prints the polygon (or the two head triangles) of each case on one line as h,v pairs."""
import sys

import numpy as np

f = np.float32
PI = f(np.pi)


def atanq(num, den):
    if den == 0:
        return PI / f(2) if num > 0 else (-PI / f(2) if num < 0 else f(0))
    return np.arctan(f(num) / f(den))


def trunc(x):
    return int(np.trunc(f(x)))


def u(phi, r):
    return trunc(np.cos(f(phi)) * f(r)), trunc(np.sin(f(phi)) * f(r))


def arrow_line(a, b, t, ends, L, wh):
    t = max(t, 1)
    tf = f(t)
    if L == 0 and wh == 0:
        ends = 0
    p, q, rev = b, a, False
    if b[0] < a[0]:
        if ends in (0, 3):
            p, q = a, b
        else:
            rev = True
    th = atanq(p[1] - q[1], p[0] - q[0])
    ds = trunc(np.sin(th) * tf)
    dc = trunc(np.cos(th) * tf)
    c = {}
    for name, pt in (("Q", q), ("P", p)):
        plus = (pt[0] + ds, pt[1] - dc)
        minus = (pt[0] - ds, pt[1] + dc)
        c[name] = {"h+": plus, "h-": minus, "b+": plus, "b-": minus}
    if ends:
        beta = atanq(wh, L)
        R = np.sqrt(f(wh) * f(wh) + f(L) * f(L))
        gamma = atanq(tf / f(2), f(L))
        R2 = np.sqrt((tf / f(2)) * (tf / f(2)) + f(L) * f(L))
        if rev:
            R, R2 = -R, -R2
        add = lambda o, d, s: (o[0] + s * d[0], o[1] + s * d[1])
        if ends & 1:
            c["Q"]["h-"] = add(q, u(th + beta, R), 1)
            c["Q"]["h+"] = add(q, u(th - beta, R), 1)
            c["Q"]["b-"] = add(q, u(th + gamma, R2), 1)
            c["Q"]["b+"] = add(q, u(th - gamma, R2), 1)
        if ends & 2:
            c["P"]["h+"] = add(p, u(th + beta, R), -1)
            c["P"]["h-"] = add(p, u(th - beta, R), -1)
            c["P"]["b+"] = add(p, u(th + gamma, R2), -1)
            c["P"]["b-"] = add(p, u(th - gamma, R2), -1)
    Q, P = c["Q"], c["P"]
    if t == 1:
        return [q, Q["h-"], Q["h+"], q, p, P["h-"], P["h+"], p]
    first = (Q["h-"], Q["b-"]) if rev else (Q["h+"], Q["b+"])
    last = (Q["b+"], Q["h+"]) if rev else (Q["b-"], Q["h-"])
    return [q, *first, P["b+"], P["h+"], p, P["h-"], P["b-"], *last, q]


for case in sys.argv[1:]:
    ah, av, bh, bv, t, ends, L, wh = (int(x) for x in case.split(","))
    print(" ".join(f"{h},{v}" for h, v in arrow_line((ah, av), (bh, bv), t, ends, L, wh)))
