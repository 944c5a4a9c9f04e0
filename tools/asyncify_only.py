#!/usr/bin/python3
"""Which functions of the browser program Asyncify must instrument: those
that can be on the stack when the program sleeps (the page's sleep import),
worked out from the program's own call graph, written as a JSON list for
emscripten's ASYNCIFY_ONLY.

Asyncify on its own instruments every function that may reach an indirect
call, which here is most of the program (a third of its size). This follows
the calls instead: direct calls; an exception-catching call (an invoke_
import) to the function whose table slot it passes; and an indirect call
(a virtual call, a function pointer) to every function in the table with the
call's type; and the dynCall_ an invoke_ comes back in through. Library code (the C and C++ runtimes: names beginning std:: or
__, and the libc functions below) calls back into the program only through
the program clock's time source, which never sleeps: its indirect calls are
left out.

Usage: asyncify_only.py PROGRAM.wat SLEEP-IMPORT OUTPUT.json
(PROGRAM.wat: wasm-dis of the program linked without Asyncify, with its
function names)
"""
import json
import re
import sys

LIBRARY = re.compile(r"(std::|__|printf_core|fflush|vsnprintf|pop_arg|operator\\20new|legalstub\$dynCall_)")
LETTERS = {"i": "i32", "j": "i64", "f": "f32", "d": "f64"}


def unescape(name):
    return re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)


def signature(header):
    params = tuple(re.findall(r"\(param \$\S+ (\S+)\)", header))
    return params, tuple(re.findall(r"\(result (\S+)\)", header))


def invoke_signature(name):
    """invoke_vij: returns nothing, takes an i32 and an i64 (after the slot)."""
    letters = name.split("invoke_")[1]
    result = () if letters[0] == "v" else (LETTERS[letters[0]],)
    return tuple(LETTERS[c] for c in letters[1:]), result


def read(wat):
    types, imports, functions, bodies, table = {}, set(), {}, {}, []
    current = None
    for line in wat.split("\n"):
        if line.startswith(" ("):
            current = None
            m = re.match(r" \(type \$(\S+) \(func(.*)\)\)$", line)
            if m:
                params = re.findall(r"\(param ([^)]*)\)", m.group(2))
                results = re.findall(r"\(result ([^)]*)\)", m.group(2))
                types[m.group(1)] = (tuple(" ".join(params).split()), tuple(" ".join(results).split()))
            m = re.match(r' \(import "[^"]*" "[^"]*" \(func \$([^\s)]+)', line)
            if m:
                imports.add(m.group(1))
            m = re.match(r" \(func \$([^\s)]+)(.*)$", line)
            if m:
                current = m.group(1)
                functions[current] = signature(m.group(2))
                bodies[current] = []
            m = re.match(r" \(elem .*?\(i32.const (\d+)\)(?: func)? (.*)\)$", line)
            if m:
                start = int(m.group(1))
                names = re.findall(r"\$([^\s)]+)", m.group(2))
                table += [None] * (start - len(table))
                table[start:start + len(names)] = names
        elif current is not None:
            bodies[current].append(line)
    return types, imports, functions, {f: "\n".join(b) for f, b in bodies.items()}, table


def callees(types, imports, functions, bodies, table):
    by_type = {}
    for f in table:
        if f in functions:
            by_type.setdefault(functions[f], set()).add(f)
    graph = {}
    for f, body in bodies.items():
        out = set()
        for m in re.finditer(r"\(call \$([^\s)]+)(\n\s*\(i32.const (\d+)\))?", body):
            name = m.group(1)
            if "invoke_" in name and name in imports:
                if m.group(3) is not None:
                    out.add(table[int(m.group(3))])
                elif not LIBRARY.match(f):
                    out |= by_type.get(invoke_signature(name), set())
            else:
                out.add(name)
        if not LIBRARY.match(f):
            for t in re.findall(r"\(call_indirect \(type \$(\S+)\)", body):
                out |= by_type.get(types[t], set())
        graph[f] = out
    return graph


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        program = read(f.read())
    sleep = sys.argv[2]
    if sleep not in program[1]:
        print(f"asyncify_only.py: the program imports no {sleep}", file=sys.stderr)
        return 1
    callers = {}
    for f, out in callees(*program).items():
        for g in out:
            callers.setdefault(g, set()).add(f)
    on_stack, todo = set(), [sleep]
    while todo:
        for f in callers.get(todo.pop(), ()):
            if f not in on_stack:
                on_stack.add(f)
                todo.append(f)
    if "main" not in on_stack:
        print("asyncify_only.py: main never reaches the sleep: the call graph was not read", file=sys.stderr)
        return 1
    # An exception-catching call goes out to the page's invoke_ function and
    # comes back in through the program's dynCall_ of the same letters, which
    # is then on the stack too (the optimiser makes it a function of the
    # program; an i64 one has a legalised stub).
    for name in program[1]:
        if "invoke_" in name:
            letters = name.split("invoke_")[1]
            on_stack |= {"dynCall_" + letters, "legalstub$dynCall_" + letters}
    with open(sys.argv[3], "w", encoding="utf-8") as f:
        json.dump(sorted(unescape(name) for name in on_stack), f, indent=0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
