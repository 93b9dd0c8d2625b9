#!/usr/bin/env python3
"""Compiles a batch of header-alone sources in one compiler process.

Used as the compiler launcher of the header-alone check's targets. Each such
target compiles one generated batch source that only lists its members (lines
"// member <path>"); this launcher checks every member on its own and writes
an empty object for the batch. Clang's front end, given several inputs,
starts each one afresh (declarations, macros, include guards), so one process
checks a whole batch for the cost of starting once and mapping the
precompiled header once: the start-up was most of a header's check. Any other
command (the precompiled header's own) runs as given, through ccache when the
build has it.

Usage: header_batch.py [--ccache <ccache> <VAR=value>...] -- <compiler> <args>...
"""
import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import header_sets  # noqa: E402  (the same include scan picks the sets)

MEMBER = "// member "
ROOT = "// root "


def split_command(argv):
    launcher, rest = [], argv
    if "--" in argv:
        cut = argv.index("--")
        launcher, rest = argv[:cut], argv[cut + 1:]
    return launcher, rest


def take(args, flag):
    """Removes `flag value` from args and returns the value (or None)."""
    if flag not in args:
        return None
    at = args.index(flag)
    value = args[at + 1]
    del args[at:at + 2]
    return value


def pass_through(launcher, command):
    if launcher and launcher[0] == "--ccache":
        env = dict(os.environ)
        for setting in launcher[2:]:
            name, _, value = setting.partition("=")
            env[name] = value
        return subprocess.call([launcher[1]] + command, env=env)
    return subprocess.call(command)


def clang_front_end(compiler, flags, first):
    """The front end's own command for `first`, without the input."""
    probe = subprocess.run([compiler] + flags + ["-fsyntax-only", "-###", first],
                           capture_output=True, text=True, check=True)
    jobs = [line for line in probe.stderr.splitlines() if line.startswith(' "')]
    if len(jobs) != 1:
        raise RuntimeError(f"header check: expected one compiler job, got {len(jobs)}")
    words = shlex.split(jobs[0])
    take(words, "-main-file-name")
    return [w for w in words if w != first]


def own_headers(root, members):
    """The project's headers the members reach, for the batch's depfile."""
    headers = set()
    for member in members:
        with open(member, encoding="utf-8") as text:
            for line in text:
                found = header_sets.INCLUDE.match(line)
                if found and found.group(1) == '"':
                    headers.add(found.group(2))
    reached = set()
    for items in header_sets.closures(root, sorted(headers)).values():
        reached |= {os.path.join(root, i) for i in items if not i.startswith("<")}
    return sorted(reached)


def check(compiler, flags, members):
    if "clang" in os.path.basename(compiler):
        return subprocess.call(clang_front_end(compiler, flags, members[0]) + members)
    # Other compilers start quickly: one process a member.
    failed = 0
    for member in members:
        failed |= subprocess.call([compiler] + flags + ["-fsyntax-only", member])
    return failed


def main():
    launcher, command = split_command(sys.argv[1:])
    args = list(command[1:])
    source = take(args, "-c")
    if source is None or not source.endswith(".batch.cpp"):
        return pass_through(launcher, command)
    output = take(args, "-o")
    depfile = take(args, "-MF")
    take(args, "-MT")
    args = [a for a in args if a not in ("-MD", "-MMD")]
    with open(source, encoding="utf-8") as text:
        lines = text.read().splitlines()
    members = [line[len(MEMBER):].strip() for line in lines if line.startswith(MEMBER)]
    roots = [line[len(ROOT):].strip() for line in lines if line.startswith(ROOT)]
    if not members or len(roots) != 1:
        print(f"header check: {source} lists no member or no root", file=sys.stderr)
        return 1
    if check(command[0], args, members) != 0:
        return 1
    open(output, "wb").close()
    if depfile:
        with open(depfile, "w", encoding="utf-8") as deps:
            inputs = [source] + members + own_headers(roots[0], members)
            deps.write(f"{output}: " + " ".join(inputs) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
