#!/usr/bin/env python3
"""Start-up cost of zorva-cli as a whole process, beside plain C programs.

Agents and batch jobs start the program thousands of times, so what one start
costs in processor time (user + system, dynamic loading included) matters as
much as any command. Each program runs `--runs` times after a few warm-up
runs; every run is started with posix_spawn and reaped with wait4, so the
numbers are that child's own rusage and nothing of this script.

    bench/startup.py build/release/cli/zorva-cli [other builds of zorva-cli...] [--runs 200]

Measured, in one run so the machine's state is the same for all:
  plain C          int main(void) { return 0; }
  plain C + JSC    the same, linked against JavaScriptCore (what a start paid
                   while the program linked it at load time)
  --version        zorva-cli --version
  one-line script  zorva-cli --script one.scr, the script "LINE 0,0 1000,0 "
"""

import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def build_plain_programs(folder):
    source = folder / "plain.c"
    source.write_text("int main(void) { return 0; }\n")
    compiler = shutil.which("cc") or shutil.which("gcc")
    programs = []
    if not compiler:
        return programs
    plain = folder / "plain"
    subprocess.run([compiler, "-O2", "-o", str(plain), str(source)], check=True)
    programs.append(("plain C", [str(plain)]))
    try:
        libs = subprocess.run(["pkg-config", "--libs", "javascriptcoregtk-4.1"], check=True,
                              capture_output=True, text=True).stdout.split()
        linked = folder / "plain-jsc"
        subprocess.run([compiler, "-O2", "-o", str(linked), str(source), "-Wl,--no-as-needed", *libs], check=True)
        programs.append(("plain C + JSC", [str(linked)]))
    except (OSError, subprocess.CalledProcessError):
        pass
    return programs


def measure(argv, runs, cwd):
    """Per run: processor seconds (user + system) and wall seconds."""
    devnull = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1),
               (os.POSIX_SPAWN_DUP2, devnull, 2)]
    cpu, wall = [], []
    old = os.getcwd()
    os.chdir(cwd)
    try:
        for i in range(runs + 5):
            start = time.perf_counter()
            pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
            _, status, usage = os.wait4(pid, 0)
            elapsed = time.perf_counter() - start
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit(f"{' '.join(argv)} failed with status {status}")
            if i >= 5:  # warm-up runs fill the page cache
                cpu.append(usage.ru_utime + usage.ru_stime)
                wall.append(elapsed)
    finally:
        os.chdir(old)
        os.close(devnull)
    return cpu, wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zorva_cli", nargs="+", help="one or more builds of zorva-cli, compared in one run")
    parser.add_argument("--runs", type=int, default=200)
    args = parser.parse_args()
    clis = [str(pathlib.Path(c).resolve()) for c in args.zorva_cli]

    with tempfile.TemporaryDirectory(prefix="zorva-startup-") as tmp:
        folder = pathlib.Path(tmp)
        (folder / "one.scr").write_text("LINE 0,0 1000,0 \n")
        programs = build_plain_programs(folder)
        for number, cli in enumerate(clis, 1):
            tag = f" ({number})" if len(clis) > 1 else ""
            programs += [("--version" + tag, [cli, "--version"]), ("one-line script" + tag, [cli, "--script", "one.scr"])]
        if len(clis) > 1:
            for number, cli in enumerate(clis, 1):
                print(f"({number}) {cli}")
        print(f"{args.runs} runs each; processor time is user + system of the child\n")
        print(f"{'program':<22}{'cpu mean ms':>12}{'cpu median ms':>15}{'wall mean ms':>14}")
        for name, argv in programs:
            cpu, wall = measure(argv, args.runs, folder)
            print(f"{name:<22}{statistics.mean(cpu) * 1e3:>12.2f}{statistics.median(cpu) * 1e3:>15.2f}"
                  f"{statistics.mean(wall) * 1e3:>14.2f}")


if __name__ == "__main__":
    main()
