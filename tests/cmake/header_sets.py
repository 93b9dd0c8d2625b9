#!/usr/bin/env python3
"""Groups the project's headers for the header-alone check.

Compiling one header alone is mostly parsing its include closure again: the
standard library, fmt, GoogleTest and the engine's widest headers. A header
may be checked with a precompiled header of other headers only if its own
include closure holds every one of them: anything more would hide a missing
include. So each header is given the largest set that its closure holds among
two kinds, and the rest of its closure is parsed as written:
- a header that many others include (the closure comes with it), never the
  header itself;
- a set of outside headers that several closures share exactly.
The headers given one of these then share a precompiled header of all that
their closures have in common, which holds at least the chosen set.

Usage: header_sets.py <project root> <header>...   (paths from the root)
Prints "pch <name> <item>,<item>..." for each set to precompile (an item is
"<header>" for an outside header or a path from the root), then
"header <name> <path>" for each header ("-" where no set fits).
"""
import hashlib
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# A guess at what parsing an outside header costs, in bytes of our own code.
OUTSIDE_COST = {"gtest/gtest.h": 600000, "gmock/gmock.h": 800000, "fmt/format.h": 250000,
                "SDL.h": 300000}
OUTSIDE_DEFAULT = 60000
# A header that this many others include is worth precompiling.
HUB_USERS = 16
# A set fewer headers take is parsed for too few.
MIN_TAKERS = 3


def direct_includes(root, header):
    outside, own = set(), set()
    with open(os.path.join(root, header), encoding="utf-8") as text:
        for line in text:
            found = INCLUDE.match(line)
            if not found:
                continue
            kind, name = found.groups()
            if kind == "<":
                outside.add("<" + name + ">")
                continue
            beside = os.path.normpath(os.path.join(os.path.dirname(header), name))
            own.add(name if os.path.exists(os.path.join(root, name)) else beside)
    return outside, own


def include_graph(root, headers):
    """Each header reached from `headers`: (outside headers, own headers) it includes."""
    direct = {}
    pending = list(headers)
    while pending:
        header = pending.pop()
        if header in direct or not os.path.exists(os.path.join(root, header)):
            continue
        direct[header] = direct_includes(root, header)
        pending.extend(direct[header][1])
    return direct


def closures(root, headers, direct=None):
    """Every header's closure: itself, the headers it reaches, their outside headers."""
    if direct is None:
        direct = include_graph(root, headers)
    result = {}
    for header in headers:
        seen, stack, outside = set(), [header], set()
        while stack:
            current = stack.pop()
            if current in seen or current not in direct:
                continue
            seen.add(current)
            outside |= direct[current][0]
            stack.extend(direct[current][1])
        result[header] = frozenset(seen | outside)
    return result


def dependency_order(items, direct):
    """Outside headers first, then each own header after the ones it includes."""
    ordered = sorted(i for i in items if i.startswith("<"))
    done = set()
    for start in sorted(i for i in items if not i.startswith("<")):
        # An explicit stack: the include graph comes from the files.
        stack = [(start, False)]
        while stack:
            header, expanded = stack.pop()
            if header in done:
                continue
            if expanded:
                done.add(header)
                if header in items:
                    ordered.append(header)
                continue
            stack.append((header, True))
            for own in sorted(direct.get(header, ((), ()))[1], reverse=True):
                if own not in done:
                    stack.append((own, False))
    return ordered


def cost(root, items):
    total = 0
    for item in items:
        if item.startswith("<"):
            total += OUTSIDE_COST.get(item[1:-1], OUTSIDE_DEFAULT)
        else:
            total += os.path.getsize(os.path.join(root, item))
    return total


def candidates(headers, closure):
    """(items to precompile, what they bring) for each set worth offering."""
    users = {}
    shared = {}
    for header in headers:
        for item in closure[header]:
            if item != header:
                users[item] = users.get(item, 0) + 1
        outside = frozenset(i for i in closure[header] if i.startswith("<"))
        shared[outside] = shared.get(outside, 0) + 1
    offered = [((hub,), closure[hub]) for hub in headers if users.get(hub, 0) >= HUB_USERS]
    offered += [(tuple(sorted(s)), s) for s, n in shared.items() if n > 1 and s]
    return offered


def best_fit(header, closure, offered, weight, kept):
    best = None
    for n in sorted(kept):
        brings = offered[n][1]
        if header in brings or not brings <= closure[header]:
            continue
        if best is None or weight[n] > weight[best]:
            best = n
    return best


def main():
    root, headers = sys.argv[1], sorted(sys.argv[2:])
    direct = include_graph(root, headers)
    closure = closures(root, headers, direct)
    offered = candidates(headers, closure)
    weight = [cost(root, brings) for _, brings in offered]
    # A set that fewer headers would take costs more than it saves.
    kept = set(range(len(offered)))
    while True:
        chosen = {header: best_fit(header, closure, offered, weight, kept) for header in headers}
        takers = {}
        for n in chosen.values():
            takers[n] = takers.get(n, 0) + 1
        lonely = {n for n, count in takers.items() if n is not None and count < MIN_TAKERS}
        if not lonely:
            break
        kept -= lonely
    # A group then precompiles all that every member's closure holds, but
    # none of its members: each must still be parsed on its own.
    groups = {}
    for header in headers:
        if chosen[header] is not None:
            groups.setdefault(chosen[header], []).append(header)
    sets = {n: dependency_order(frozenset.intersection(*(closure[m] for m in members)) - set(members),
                                direct)
            for n, members in groups.items()}
    # A set is named after what it holds, so that its build folder never
    # holds a precompiled header of another set.
    names = {n: hashlib.sha1(",".join(items).encode()).hexdigest()[:10] for n, items in sets.items()}
    for n in sorted(names, key=names.get):
        print(f"pch {names[n]} {','.join(sets[n])}")
    for header in headers:
        print(f"header {names.get(chosen[header], '-')} {header}")


if __name__ == "__main__":
    main()
