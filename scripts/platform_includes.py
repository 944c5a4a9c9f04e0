#!/usr/bin/env python3
"""Checks that no two parts of src/platform include each other.

A part is a header with its source (foo.h and foo.cpp are one part). Each
`#include "platform/..."` line makes an edge from the including part to the
included one; the check fails on any cycle of parts, naming its members, so
that every part can be read, tested and replaced below the ones that use it.

    scripts/platform_includes.py [source root, default: src]
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"(platform/[^"]+)"', re.MULTILINE)


def parts(root):
    graph = {}
    for path in sorted((root / 'platform').rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        part = str(path.relative_to(root).with_suffix(''))
        edges = graph.setdefault(part, set())
        for included in INCLUDE.findall(path.read_text(encoding='utf-8')):
            target = str(pathlib.PurePosixPath(included).with_suffix(''))
            if target != part:
                edges.add(target)
    return graph


def cycles(graph):
    # Tarjan's strongly connected components; a component of two or more
    # parts is a cycle.
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in graph.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else 'src')
    graph = parts(root)
    found = cycles(graph)
    for component in found:
        print('include cycle: ' + ' <-> '.join(component))
    edges = sum(len(e) for e in graph.values())
    print(f'{len(graph)} parts, {edges} includes, {len(found)} cycles')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
