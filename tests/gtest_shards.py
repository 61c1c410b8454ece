#!/usr/bin/env python3
"""Runs a GoogleTest program in a few processes and reports each suite as its
own CTest test.

Starting a sanitizer-built test program costs far more than most tests in it:
the program holds a few hundred megabytes of instrumented globals that
AddressSanitizer registers at start and LeakSanitizer scans at exit. So the
suites of a program are dealt into shards of roughly equal size; each shard is
one CTest fixture-setup test that runs its suites in one process and keeps
every test's output, and each suite is a CTest test that only reports what its
shard saw. `ctest -R <suite>` pulls in the suite's shard through the fixture.

A test that crashes or hangs costs only itself: the shard notes it against
that test and starts the program again with the tests not yet run. A failure
at exit (a leak report) is traced to its suite by running the shard's suites
one process each.

    gtest_shards.py discover PROGRAM NAME OUT.cmake RESULTS_DIR
    gtest_shards.py run PROGRAM RESULTS_DIR SHARD_FILE
    gtest_shards.py report RESULTS_DIR SHARD SUITE
"""

import json
import os
import re
import selectors
import signal
import subprocess
import sys
import time

# Tests per shard: a shard process starts in about half a second, most tests
# take milliseconds, so a few dozen tests per process keep the start-up cost
# small while two cores still have enough shards to share.
TESTS_PER_SHARD = 60
# Seconds one test may run before it counts as hung.
TEST_TIMEOUT = float(os.environ.get("ZORVA_TEST_TIMEOUT", "300"))

RUN = re.compile(r"^\[ RUN      \] (\S+)")
DONE = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\S+?)(?:, where .*)?(?: \(\d+ ms\))?$")
SUMMARY = re.compile(r"^\[==========\] \d+ tests? from \d+ test suites? ran\.")


def list_tests(program):
    """Suites in program order, each with its tests in program order."""
    out = subprocess.run([program, "--gtest_list_tests"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, errors="replace").stdout
    suites = []
    for line in out.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            name = line.split("#", 1)[0].strip()
            if name.endswith("."):
                suites.append((name[:-1], []))
        elif suites:
            test = line.split("#", 1)[0].strip()
            if test:
                suites[-1][1].append(test)
    return suites


def runnable(suite, test):
    return not suite.startswith("DISABLED_") and not test.startswith("DISABLED_") \
        and "/DISABLED_" not in suite


def cmake_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'


def discover(program, name, out_path, results):
    """Writes the CTest script that declares the shards and suites."""
    program, out_path, results = (os.path.abspath(p) for p in (program, out_path, results))
    suites = list_tests(program)
    shards = []
    for suite, tests in suites:
        if not shards or sum(len(t) for _, t in shards[-1]) + len(tests) > TESTS_PER_SHARD:
            shards.append([])
        shards[-1].append((suite, tests))
    script = os.path.abspath(__file__)
    lines = []
    for index, shard in enumerate(shards):
        shard_name = f"{name}.shard{index}"
        shard_file = os.path.join(results, f"shard{index}.json")
        os.makedirs(results, exist_ok=True)
        with open(shard_file, "w") as f:
            json.dump([{"suite": s, "tests": t} for s, t in shard], f)
        lines.append(f"add_test({cmake_quote(shard_name)} {cmake_quote(sys.executable)} "
                     f"{cmake_quote(script)} run {cmake_quote(program)} "
                     f"{cmake_quote(results)} {cmake_quote(shard_file)})")
        lines.append(f"set_tests_properties({cmake_quote(shard_name)} PROPERTIES "
                     f"FIXTURES_SETUP {cmake_quote(shard_name)} TIMEOUT 7200 "
                     f"LABELS {cmake_quote(name)})")
        for suite, _ in shard:
            test_name = f"{name}.{suite}"
            lines.append(f"add_test({cmake_quote(test_name)} {cmake_quote(sys.executable)} "
                         f"{cmake_quote(script)} report {cmake_quote(results)} "
                         f"{index} {cmake_quote(suite)})")
            lines.append(f"set_tests_properties({cmake_quote(test_name)} PROPERTIES "
                         f"FIXTURES_REQUIRED {cmake_quote(shard_name)} TIMEOUT 60 "
                         f"LABELS {cmake_quote(name)})")
    with open(out_path + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(out_path + ".tmp", out_path)


class Run:
    """One process of the program over a list of tests."""

    def __init__(self, program, tests):
        self.tests = tests
        env = dict(os.environ)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
        env["GTEST_COLOR"] = "no"
        # The filter can be long; GoogleTest reads it from the environment too,
        # but the command line keeps it visible in process listings.
        self.proc = subprocess.Popen(
            [program, "--gtest_filter=" + ":".join(tests), "--gtest_color=no"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
            start_new_session=True)

    def kill(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def run_tests(program, tests):
    """Runs tests, restarting after a crash or hang. Returns
    (per-test {status, output}, exit-failure text or None)."""
    results = {}
    exit_failure = None
    pending = list(tests)
    while pending:
        run = Run(program, pending)
        current, section, outside = None, [], []
        started = time.monotonic()
        summary_seen, summary_at = False, 0
        sel = selectors.DefaultSelector()
        sel.register(run.proc.stdout, selectors.EVENT_READ)
        buffer = b""
        timed_out = False
        while True:
            wait = None
            if current is not None:
                wait = max(0.0, TEST_TIMEOUT - (time.monotonic() - started))
            events = sel.select(timeout=wait if wait is not None else 5.0)
            if not events:
                if current is not None and time.monotonic() - started >= TEST_TIMEOUT:
                    timed_out = True
                    run.kill()
                    break
                continue
            chunk = os.read(run.proc.stdout.fileno(), 65536)
            if not chunk:
                break
            buffer += chunk
            *lines, buffer = buffer.split(b"\n")
            for raw in lines:
                line = raw.decode("utf-8", "replace")
                m = RUN.match(line)
                if m:
                    current, section, started = m.group(1), [line], time.monotonic()
                    continue
                if current is not None:
                    section.append(line)
                    d = DONE.match(line)
                    if d and d.group(2) == current:
                        status = {"OK": "passed", "FAILED": "failed", "SKIPPED": "skipped"}[d.group(1)]
                        results[current] = {"status": status, "output": "\n".join(section)}
                        current, section = None, []
                    continue
                outside.append(line)
                if SUMMARY.match(line):
                    summary_seen, summary_at = True, len(outside)
        if buffer:
            (section if current is not None else outside).append(buffer.decode("utf-8", "replace"))
        code = run.proc.wait()
        run.proc.stdout.close()
        sel.close()
        if current is not None:
            why = (f"timed out after {TEST_TIMEOUT:g} s" if timed_out
                   else f"crashed (exit status {code})")
            section.append(f"*** {current} {why}; the shard goes on without it.")
            results[current] = {"status": "failed", "output": "\n".join(section)}
        elif code != 0 and summary_seen:
            # A failed test alone ends the program with status 1; anything
            # else after the summary (a leak report) is a failure at exit.
            failed_here = any(results.get(t, {}).get("status") == "failed" for t in pending)
            after = "\n".join(outside[summary_at:])
            if not failed_here or "Sanitizer" in after or code != 1:
                exit_failure = "\n".join(outside[-400:])
        elif code != 0:
            exit_failure = "\n".join(outside[-400:]) + f"\n*** the program ended with status {code} before its tests ran"
        pending = [t for t in pending if t not in results]
        if current is None and pending:
            # The program ended without running these (for example a failure
            # at start-up): report them rather than loop.
            for t in pending:
                results[t] = {"status": "failed",
                              "output": f"*** {t} did not run (the program ended with status {code})\n"
                                        + "\n".join(outside[-200:])}
            pending = []
    return results, exit_failure


def run_shard(program, results_dir, shard_file):
    with open(shard_file) as f:
        shard = json.load(f)
    index = re.search(r"shard(\d+)\.json$", shard_file).group(1)
    out_dir = os.path.join(results_dir, f"shard{index}")
    os.makedirs(out_dir, exist_ok=True)
    for old in os.listdir(out_dir):
        os.remove(os.path.join(out_dir, old))
    tests = [f"{s['suite']}.{t}" for s in shard for t in s["tests"] if runnable(s["suite"], t)]
    results, exit_failure = run_tests(program, tests)
    blame = {}
    if exit_failure is not None:
        # Find which suites the failure at exit belongs to.
        for s in shard:
            names = [f"{s['suite']}.{t}" for t in s["tests"] if runnable(s["suite"], t)]
            if not names:
                continue
            _, again = run_tests(program, names)
            if again is not None:
                blame[s["suite"]] = again
        if not blame:
            for s in shard:
                blame[s["suite"]] = exit_failure + \
                    "\n*** this failure at exit came from the shard as a whole; no suite alone repeats it"
    failed = 0
    for s in shard:
        suite = s["suite"]
        names = [f"{suite}.{t}" for t in s["tests"] if runnable(suite, t)]
        record = {"tests": {n: results.get(n, {"status": "failed", "output": f"*** {n} has no result"})
                            for n in names},
                  "exit": blame.get(suite)}
        if record["exit"] or any(r["status"] == "failed" for r in record["tests"].values()):
            failed += 1
        with open(os.path.join(out_dir, suite.replace("/", "%") + ".json"), "w") as f:
            json.dump(record, f)
    print(f"{len(tests)} tests from {len(shard)} suites ran; {failed} suite(s) failed.")
    return 0


def report(results_dir, shard, suite):
    path = os.path.join(results_dir, f"shard{shard}", suite.replace("/", "%") + ".json")
    try:
        with open(path) as f:
            record = json.load(f)
    except OSError:
        print(f"No result for {suite}: its shard did not run.")
        return 1
    tests = record["tests"]
    bad = [n for n, r in tests.items() if r["status"] == "failed"]
    for n in bad:
        print(tests[n]["output"])
        print()
    if record.get("exit"):
        print(f"*** {suite}: the program failed at exit:")
        print(record["exit"])
    skipped = sum(1 for r in tests.values() if r["status"] == "skipped")
    print(f"{suite}: {len(tests) - len(bad) - skipped} passed, {len(bad)} failed"
          + (f", {skipped} skipped" if skipped else "")
          + (", failure at exit" if record.get("exit") else "") + ".")
    if bad:
        print("Failed: " + ", ".join(bad))
    return 1 if bad or record.get("exit") else 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "discover" and len(argv) == 6:
        discover(argv[2], argv[3], argv[4], argv[5])
        return 0
    if len(argv) >= 2 and argv[1] == "run" and len(argv) == 5:
        return run_shard(argv[2], argv[3], argv[4])
    if len(argv) >= 2 and argv[1] == "report" and len(argv) == 5:
        return report(argv[2], argv[3], argv[4])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
