"""Writes the text of each time value under its format flags, computed with datetime on the 1904 epoch.

Input lines: "<microseconds> <flags in hex>"; output: one text per line, between bars.
"""
import sys
from datetime import datetime, timedelta

EPOCH = datetime(1904, 1, 1)


def fraction(micro, flags):
    if flags & 0x100:
        return ".%02d" % (micro // 10000)
    if flags & 0x200:
        return ".%03d" % (micro // 1000)
    if flags & 0x400:
        return ".%06d" % micro
    return ""


def date_text(moment, flags):
    if flags & 0x1:
        return moment.strftime("%A, %B ") + "%d, %d" % (moment.day, moment.year)
    if flags & 0x2:
        return moment.strftime("%a, %b ") + "%d, %d" % (moment.day, moment.year)
    if flags & 0x4:
        return "%d/%d/%02d" % (moment.month, moment.day, moment.year % 100)
    return ""


def absolute(value, flags):
    moment = EPOCH + timedelta(microseconds=value)
    clock = moment.strftime("%H:%M")
    if flags & 0x80:
        clock += moment.strftime(":%S") + fraction(moment.microsecond, flags)
    date = date_text(moment, flags)
    if flags & 0x8:
        return date + " at " + clock
    return clock + (" on " + date if date else "")


def relative(value, flags):
    sign = "-" if value < 0 else ("+" if value > 0 else "")
    span = timedelta(microseconds=abs(value))
    minutes_in_hour, seconds_in_minute = divmod(span.seconds % 3600, 60)
    if flags & 0x10:
        text = "%dd " % span.days
        if flags & 0x20:
            text += "%dh " % (span.seconds // 3600)
        if flags & 0x40:
            text += "%dm " % minutes_in_hour
        if flags & 0x80:
            text += "%d%ss" % (seconds_in_minute, fraction(span.microseconds, flags))
        return sign + text
    text = ""
    if flags & 0x20:
        text += "%03d" % (span.days * 24 + span.seconds // 3600)
    if flags & 0x40:
        text += ":%02d" % minutes_in_hour
    if flags & 0x80:
        text += ":%02d%s" % (seconds_in_minute, fraction(span.microseconds, flags))
    return sign + text


for line in sys.stdin:
    value, flags = line.split()
    value, flags = int(value), int(flags, 16)
    text = relative(value, flags) if flags & 0x800 else absolute(value, flags)
    print("|%s|" % text)
