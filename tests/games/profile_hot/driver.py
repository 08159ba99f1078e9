"""A profiled run of a game whose script time goes mostly to one function (Work.Burn), a quarter of that to
another (Work.Warm): the summary ranks Burn first by self time and Warm after it, the collapsed stacks start
with Burn's stack, every line of them is "frame;...;frame count", and the frame beats (where Burn runs) take
the largest share of the frame."""
import re
import subprocess
import sys

hearth, game, work = sys.argv[1:4]
profile = f"{work}/profile.txt"
run = subprocess.run([hearth, "run", game, "--headless", "--dt", "0.02", "--frames", "50",
                      "--data-dir", f"{work}/data", "--log", f"{work}/log.txt", "--profile", profile],
                     capture_output=True, text=True, timeout=120)
out = run.stdout
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


check(run.returncode == 0, f"exit status {run.returncode}")


def section(title):
    """The entries listed under a summary heading: (samples, name)."""
    lines = out.splitlines()
    start = next((i for i, l in enumerate(lines) if l.startswith(title)), None)
    entries = []
    if start is None:
        return entries
    for line in lines[start + 1:]:
        m = re.match(r"^\s+(\d+)\s+[\d.]+%\s+(.+)$", line)
        if not m:
            break
        entries.append((int(m.group(1)), m.group(2)))
    return entries


by_self = section("top functions by self time")
check(len(by_self) >= 2, f"the self-time list has the hot and the warm function: {by_self}")
if len(by_self) >= 2:
    check(by_self[0][1].endswith(":Burn"), f"Burn is first by self time: {by_self}")
    check(by_self[1][1].endswith(":Warm"), f"Warm comes after it: {by_self}")
by_total = dict((name, n) for n, name in section("top functions by total time"))
tick = next((n for name, n in by_total.items() if name.endswith(":Tick")), 0)
burn = next((n for name, n in by_total.items() if name.endswith(":Burn")), 0)
check(tick >= burn > 0, f"Tick, Burn's caller, has at least Burn's samples in all: {by_total}")

lines = open(profile, encoding="utf-8").read().splitlines()
check(len(lines) > 0, "the profile has collapsed stacks")
check(all(re.match(r"^[^;]+(;[^;]+)* \d+$", l) for l in lines), f"every line is 'frame;...;frame count': {lines[:5]}")
# A line without ";" is a phase's own engine time, whose size depends on the build (a sanitizer build's
# engine code is slow); the first line with a script stack must be Burn's.
stacks = [l for l in lines if ";" in l]
check(len(stacks) > 0, f"the profile has script stacks: {lines[:5]}")
if stacks:
    first = stacks[0].rsplit(" ", 1)[0].split(";")
    check(first[0] == "beats" and first[-1].endswith(":Burn"), f"the first script stack is Burn's, under the beats: {stacks[0]}")
    check(":Tick;" in stacks[0], f"Burn's stack goes through its caller Tick: {stacks[0]}")

phases = dict(re.findall(r"^  (\S.*?)\s+([\d.]+)%", out, re.M))
check(phases and max(phases, key=lambda k: float(phases[k])) == "beats", f"the beats take the largest share: {phases}")

if failures:
    print("\n".join(failures))
    print("--- stdout\n" + out + "--- stderr\n" + run.stderr[-2000:])
    sys.exit(1)
