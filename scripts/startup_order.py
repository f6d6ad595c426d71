#!/usr/bin/env python3
"""Writes src/startup.order: the client's functions that run while it starts and settles, once
without a host (a first run's welcome), once against the sample host, and twice more against it
as a returning user (on the home page, and on a workbench whose tab shows two live terminals),
each until it has been idle a while. The client's link lays them out together (src/CMakeLists.txt),
each start's own in as few runs of pages as they can be, so a start maps fewer pages of code
around them. What the workbench runs once its window has gone quiet comes first, so the idle
window's code lies in as few pages as it can; what a round of use runs (the pages the start-up
benchmark's memory run visits) and no start does comes last, in a run of its own.

Run it under a display of its own, from the checkout, after building the client:
    xvfb-run -a -s "-screen 0 1600x1000x24" python3 scripts/startup_order.py build
It needs valgrind. A function renamed since the list was made is left where the compiler put it;
run this again after large changes to what the start does.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Under the profiler a start takes some seconds; this is how long the client then stays up, so
# that what runs once it is idle (the first fetches' answers, the quiet trim) is in the list.
SETTLE_S = 25
LIMIT_S = 180


# A round of use after a returning user's start: the pages the start-up benchmark's memory run
# visits (bench/startup/startup_bench.cpp, `kUseRound`). What they run and no start does is laid
# out after the starts' code, in a run of its own, so a window in use maps that code in as few
# pages as it can rather than a page around each function wherever the compiler put it.
def use_round():
    bench = os.path.join(ROOT, "bench", "startup", "startup_bench.cpp")
    with open(bench) as f:
        m = re.search(r'kUseRound = R"\((.*?)\)";', f.read(), re.S)
    if not m:
        sys.exit("startup_order: no use round in the start-up benchmark")
    return m.group(1)


def wait_for(path, text, limit):
    end = time.time() + limit
    while time.time() < end:
        with open(path, errors="replace") as f:
            if text in f.read():
                return True
        time.sleep(0.2)
    return False


def profile(client, env_extra, line, out, returning=False, idle=None, script=None):
    """Profiles one start into `out`; with `idle`, what ran from the window's first quiet on goes
    into that file instead; with `script`, the automation driver's commands are played once the
    window shows its data, and the profile ends when they have run."""
    data = tempfile.mkdtemp(prefix="vasdel-order-")
    if script is not None:
        pipe = os.path.join(data, "driver")
        os.mkfifo(pipe)
        env_extra = dict(env_extra, KT_DRIVER=pipe)
    if returning:
        # The first run's welcome was seen before: the window opens on the pages.
        os.makedirs(os.path.join(data, "vasdel"))
        with open(os.path.join(data, "vasdel", "vasdel-order.onboarded"), "w") as f:
            f.write("1\n")
    err = os.path.join(data, "stderr")
    env = dict(os.environ, KT_APP_ID="vasdel-order", KT_TIMING="1", XDG_DATA_HOME=data,
               XDG_RUNTIME_DIR=data, **env_extra)
    with open(err, "w") as e:
        p = subprocess.Popen(["valgrind", "--tool=callgrind", "--demangle=no",
                              "--callgrind-out-file=" + out, client], env=env, stderr=e,
                             stdout=subprocess.DEVNULL)
    try:
        if not wait_for(err, line, LIMIT_S):
            sys.exit(f"startup_order: the client never printed {line}")
        if idle is not None:
            # What the window runs from its first quiet on is what an idle window keeps running:
            # the profile so far is written out and the rest counted apart.
            if not wait_for(err, "TIMING quiet", LIMIT_S):
                sys.exit("startup_order: the client never went quiet")
            subprocess.run(["callgrind_control", "--dump", str(p.pid)], check=True, stdout=subprocess.DEVNULL)
        if script is not None:
            with open(pipe, "w") as driver:
                driver.write(script + "\nmark used\n")
            if not wait_for(err, "MARK used", LIMIT_S * 4):
                sys.exit("startup_order: the client never finished the use script")
        time.sleep(SETTLE_S)
    finally:
        # Callgrind writes its profile when the program ends on a signal.
        p.send_signal(signal.SIGTERM)
        p.wait(timeout=LIMIT_S)
        shutil.rmtree(data, ignore_errors=True)
    if idle is not None:
        # The dump asked for is written to out.1; the one at the end, to out itself.
        os.rename(out, idle)
        os.rename(out + ".1", out)


def functions_of(profile_path, client):
    """Names of the functions the profile saw run in the client itself (not in its libraries)."""
    names, objects, functions = set(), {}, {}
    current = None
    spec = re.compile(r"(c?ob|c?fn)=\((\d+)\)(?: (.*))?$")
    with open(profile_path, errors="replace") as f:
        for line in f:
            m = spec.match(line.rstrip("\n"))
            if not m:
                continue
            kind, key, name = m.groups()
            table = objects if kind.endswith("ob") else functions
            if name:
                table[key] = name
            if kind == "ob":
                current = objects.get(key)
            elif kind == "fn" and current == client and key in functions:
                # A recursive call's cycle is named "name'2".
                names.add(functions[key].split("'")[0])
    return names


def main():
    global USE_ROUND
    USE_ROUND = use_round()
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    client = os.path.join(build, "vasdel")
    host_bin = os.path.join(build, "vasdel-test-host")
    seed = os.path.join(ROOT, "tests", "fixtures", "remote", "sample-host.json")
    work = tempfile.mkdtemp(prefix="vasdel-order-profiles-")
    # The functions each start ran, by the start's name.
    seen = {}
    # What the idle workbench ran once it had gone quiet.
    idle_ran = set()
    try:
        alone = os.path.join(work, "alone.out")
        profile(client, {}, "TIMING first_frame_ms=", alone)
        seen["alone"] = functions_of(alone, client)

        host = subprocess.Popen([host_bin, "--seed", seed, "--recent"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        try:
            url = host.stdout.readline().strip()
            runs = [("host.out", {}, False, None), ("home.out", {}, True, None),
                    ("workbench.out", {"KT_SPACE": "w-acme-infra-k8s-upgrade"}, True, None),
                    ("use.out", {"KT_WORKSPACE": "w-acme"}, True, USE_ROUND)]
            for name, extra, returning, script in runs:
                out = os.path.join(work, name)
                start = name.removesuffix(".out")
                idle = os.path.join(work, start + ".idle") if start == "workbench" else None
                profile(client, dict(extra, VASDEL_URL=url), "TIMING data_frame_ms=", out, returning, idle, script)
                seen[start] = functions_of(out, client)
                if idle:
                    idle_ran = functions_of(idle, client)
                    seen[start] |= idle_ran
        finally:
            host.terminate()
            host.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    # Every function the program defines: the layers are compiled with a section for each
    # function (cmake/VasdelTargets.cmake), so the linker places each one on its own.
    defined = set()
    nm = subprocess.run(["nm", "--defined-only", client], capture_output=True, text=True, check=True)
    for line in nm.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwW":
            defined.add(parts[2])
    # Laid out by the starts that ran them, so that each start's code lies in as few runs of pages
    # as it can: a page mapped for one of its functions (and those the kernel maps around it)
    # holds that start's code, not another's. The workbench's start first, then the first run's:
    # each of their functions lies in one run (the workbench's) or two (the first run's).
    # The use round's own functions (in no start) come after every start's.
    starts = ["workbench", "alone", "home", "host", "use"]
    def group(name):
        return sum(1 << (len(starts) - 1 - i) for i, start in enumerate(starts) if name in seen[start])
    # What an idle workbench runs goes first, in a run of its own: the pages an idle window keeps
    # using hold that code, not the start's.
    ran = set().union(*seen.values()) & defined
    order = sorted(ran, key=lambda name: (name not in idle_ran, -group(name), name))
    out = os.path.join(ROOT, "src", "startup.order")
    with open(out, "w") as f:
        f.write("".join(name + "\n" for name in order))
    print(f"startup_order: {len(order)} functions written to {out}")


if __name__ == "__main__":
    main()
