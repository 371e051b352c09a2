#!/usr/bin/python3
"""Makes the captures of listings as they travel (README.md, "Captures as
they travel") from the captures that hold the shell stand-in's listings:
each written beside them with the rows of the capture it was made from.
Run from this folder; the output is deterministic."""
import json
import re

NBSP = "\u00a0"
LABEL = re.compile(r"^([A-Za-z()]+(?: [A-Za-z()]+)*)( +): (.*)$")


def lines_of(name):
    with open(name + ".txt", encoding="utf-8", newline="") as f:
        return [line.rstrip("\r") for line in f.read().split("\n")[:-1]]


def rows_of(name):
    with open(name + ".rows.json", encoding="utf-8") as f:
        return json.load(f)


def write(name, lines, rows):
    with open(name + ".txt", "w", encoding="utf-8", newline="") as f:
        f.write("".join(line + "\n" for line in lines))
    with open(name + ".rows.json", "w", encoding="utf-8") as f:
        f.write(json.dumps(rows, indent=2, ensure_ascii=False) + "\n")


def stamped(lines, form):
    out = []
    for i, line in enumerate(lines):
        second, milli = divmod(i * 137, 1000)
        clock = "12:%02d:%02d" % divmod(second, 60)
        stamp = {
            "bracketed": "[2025-06-30 %s.%03d] " % (clock, milli),
            "bare": "2025-06-30 %s.%03d " % (clock, milli),
            "iso": "2025-06-30T%s.%03d+02:00 " % (clock, milli),
            "syslog": "Jun 30 %s edge-1 " % clock,
        }[form]
        out.append(stamp + line)
    return out


def padded(lines, how):
    out = []
    for line in lines:
        m = LABEL.match(line)
        if m and len(m.group(1)) + len(m.group(2)) == 18:
            label, pad, value = m.groups()
            if how == "tabs":  # blanks up to each tab stop of 8 as a tab
                column = len(label)
                padding = ""
                while (column // 8 + 1) * 8 <= 18 and 18 - column > 1:
                    padding += "\t"
                    column = (column // 8 + 1) * 8
                padding += " " * (18 - column)
                line = label + padding + ": " + value
            elif how == "one-blank":
                line = label + " : " + value
            elif how == "nbsp":
                line = label + NBSP * len(pad) + ":" + NBSP + value
        if how == "stripped":
            line = line.lstrip(" ")
        out.append(line)
    return out


def wrapped(lines, width):
    out = []
    for line in lines:
        while len(line) > width:
            out.append(line[:width])
            line = line[width:]
        out.append(line)
    return out


clean = lines_of("serial-console-crlf")
clean_rows = rows_of("serial-console-crlf")
tricky = lines_of("multiline-descriptions")
tricky_rows = rows_of("multiline-descriptions")

for form in ("bracketed", "bare", "iso", "syslog"):
    write("prefixed-" + form + "-stamps", stamped(tricky, form), tricky_rows)
write("mail-quoted", ["> " + line if line else ">" for line in tricky], tricky_rows)
write("mail-quoted-twice", ["> > " + line if line else "> >" for line in tricky], tricky_rows)
for how in ("tabs", "one-blank", "nbsp", "stripped"):
    write("padding-" + how, padded(clean, how), clean_rows)
write("wrapped-80", wrapped(clean, 80), clean_rows)

# A description whose first line is exactly 80 characters and has a second
# line: the terminal did not wrap it, and the reader cannot tell.
ambiguous = list(clean)
at = ambiguous.index("Error Description : CRC errors on fabric link 4")
first = "Error Description : CRC errors on fabric link 4 (lanes 0 to 3, both directions)."
assert len(first) == 80, len(first)
ambiguous[at] = first
ambiguous_rows = json.loads(json.dumps(clean_rows))
for row in ambiguous_rows:
    if row["ERROR_DESCRIPTION"][0] == "CRC errors on fabric link 4":
        row["ERROR_DESCRIPTION"][0] = first[20:]
write("wrapped-80-ambiguous", ambiguous, ambiguous_rows)

# A tech-support file: the listing amid other commands' output, two of
# which have a line of one of our labels.
commands = []
for n in range(1, 25):
    commands += ["switch# show interface ethernet 1/%d" % n, "Ethernet1/%d is up" % n,
                 "  MTU 9216 bytes, BW 10000000 Kbit", "  %d packets input, %d bytes" % (n * 1000, n * 64000), ""]
support = ["switch# show tech-support", "", "------------------ show version ------------------",
           "Software", "  BIOS: version 07.69", "Hardware", "Device Name : edge-1", "  cisco-like chassis",
           "Uptime : 12 day(s), 3 hour(s)", "", "------------------ show clock ------------------",
           "Time : Mon Jun 30 12:00:01 2025", "Time source is NTP", ""] + commands[:60] + \
          ["------------------ show exception-log ------------------"] + clean[2:] + \
          ["------------------ show processes ------------------"] + commands[60:] + \
          ["------------------ show inventory ------------------", "NAME: \"Chassis\"",
           "Device Id : 1", "Serial : FOX1234", "", "switch# "]
write("tech-support", support, clean_rows)

# The same listing broken off inside Log# 3's description.
cut_at = clean.index("*** Log# 3 ***") + 12
broken_rows = json.loads(json.dumps(clean_rows[:4]))
for key in ("DSAP", "UUID", "TIME", "USECS", "JIFFIES"):
    broken_rows[3][key] = ""
write("broken-off-in-a-description", clean[:cut_at], broken_rows)
