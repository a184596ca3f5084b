#!/usr/bin/env python3
"""Lists the functions of the page's program that can be on the stack while
the page waits, for wasm-opt's asyncify-onlylist.

ASYNCIFY on its own rewrites every function that calls through a function
pointer, and with JavaScript exceptions every call that has a destructor to
run goes through an invoke_* import, a call by table index: nearly the whole
program would be rewritten. Here the targets are followed instead: invoke_*
with a constant index calls that one table entry, any other call by index
calls any table entry of its type. A function is listed when it reaches an
import that can suspend the program.

  waiting_functions.py SCAN.wat ADVICE.txt OUT.txt

SCAN.wat is the program linked with ASYNCIFY rewriting nothing and its names
kept (the same optimisations run before ASYNCIFY does, so its functions are
the ones ASYNCIFY sees); ADVICE.txt is what that link printed with
-sASYNCIFY_ADVISE, which names the imports that can suspend.
"""
import re
import sys

FUNC_HEAD = re.compile(r'^ \(func \$(\S+)(.*)$')
IMPORT = re.compile(r'^ \(import "[^"]*" "[^"]*" \(func \$(\S+)(.*)\)\)$')
TYPE = re.compile(r'^ \(type \$(\S+) \(func(.*)\)\)$')
CALL = re.compile(r'\((call|return_call) \$(\S+)')
INDIRECT = re.compile(r'\((?:return_)?call_indirect (?:\$\S+ )?\(type \$(\S+)\)')
CONST = re.compile(r'^\s*\(i32\.const (-?\d+)\)')
ANY_CONST = re.compile(r'^\(i32\.const (\d+)\)$')
DATA = re.compile(r'^ \(data (?:\$\S+ )?\(i32\.const (\d+)\) "(.*)"\)$')
ASYNC_IMPORT = re.compile(r'^\[asyncify\] (\S+) is an import that can change the state')
# The C and C++ run-time libraries, the machine and the DOS rules: what they
# call by index is their own (facets, streams, the machine's callbacks, the
# new handler of operator new, which the program never sets).
LIBRARY = re.compile(r'^(?:\S+ )?(?:std::|__cxxabiv1::|operator (?:new|delete)\b|[a-z_0-9$.]+$)')
STD_FUNCTION = re.compile(r'std::__2::__function::|std::__2::function<')
DYNCALL = re.compile(r'^(?:legalstub\$)?dynCall_([vijfd]+)$')
INVOKE = re.compile(r'^(?:legalimport\$|legalfunc\$)?invoke_([vijfd]+)$')
LETTER_TYPES = {'i': 'i32', 'j': 'i64', 'f': 'f32', 'd': 'f64'}


def signature(text):
    """(params, results) of a function or type text: "(param $0 i32) (result i32)"."""
    params = []
    for group in re.findall(r'\(param((?: \$\S+)? [^()]*)\)', text):
        words = [w for w in group.split() if not w.startswith('$')]
        params += words
    results = []
    for group in re.findall(r'\(result ([^()]*)\)', text):
        results += group.split()
    return tuple(params), tuple(results)


def invoke_target_signature(letters):
    """The type of what invoke_<letters> calls: the first letter is the result."""
    result = () if letters[0] == 'v' else (LETTER_TYPES[letters[0]],)
    return tuple(LETTER_TYPES[c] for c in letters[1:]), result


def data_bytes(text):
    """The bytes of a data segment's string: \\xx escapes, \\\\, \\" and plain characters."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == '\\':
            nxt = text[i + 1]
            if nxt in '\\"\'':
                out.append(ord(nxt))
                i += 2
            elif nxt == 'n':
                out.append(10)
                i += 2
            elif nxt == 't':
                out.append(9)
                i += 2
            else:
                out.append(int(text[i + 1:i + 3], 16))
                i += 3
        else:
            out += c.encode('utf-8')
            i += 1
    return bytes(out)


def unescape(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def without_covered_patterns(names):
    """The names in wasm-opt's order, less those another one already covers.

    A name with a '*' (a pointer type) is a pattern to wasm-opt, '*' standing
    for any text. wasm-opt gives each function the first pattern, in the
    order of their escaped names, that matches it, and warns of a pattern no
    function got ("...(char const*, unsigned long)" takes the function of
    "...(char const*, unsigned long, unsigned long)"). Such a pattern is left
    out: its function is rewritten all the same.
    """
    kept = []
    patterns = []
    for name in sorted(names):
        if '*' in name:
            if any(p.fullmatch(name) for p in patterns):
                continue
            patterns.append(re.compile('.*'.join(re.escape(part) for part in name.split('*')), re.DOTALL))
        kept.append(name)
    return kept


def main(wat_path, advice_path, out_path):
    async_imports = set()
    with open(advice_path, encoding='utf-8', errors='replace') as advice:
        for line in advice:
            m = ASYNC_IMPORT.match(line.strip())
            if m and not INVOKE.match(m.group(1)):
                async_imports.add(m.group(1))
    if not async_imports:
        sys.exit('waiting_functions: the link printed no import that can suspend (-sASYNCIFY_ADVISE missing?)')

    types = {}
    imports = set()
    func_sig = {}
    table = []
    # Per function: direct callees, table indexes called, types called by index.
    calls = {}
    # Table indexes in the data: vtables (virtual functions, std::function's
    # targets) and tables of function pointers. Every function an invoke_*
    # calls is in the table too, but only these are called by index.
    address_taken = set()
    code_constants = set()
    current = None
    pending_invoke = None
    holder = None
    wrapped = {}
    with open(wat_path, encoding='utf-8') as wat:
        for line in wat:
            if pending_invoke is not None:
                m = CONST.match(line)
                letters, wrapper = pending_invoke
                called = (letters, int(m.group(1)) if m else None)
                if wrapper:
                    # legalfunc$invoke_*, a function of its own on the stack,
                    # calls the import with the index it is given.
                    calls[current][0].add(wrapper)
                    wrapped.setdefault(wrapper, []).append(called)
                else:
                    calls[current][1].append(called)
                pending_invoke = None
                if m:
                    continue
            if line.startswith(' (data '):
                m = DATA.match(line.rstrip())
                if not m:
                    sys.exit('waiting_functions: unread data segment: ' + line[:120])
                data = data_bytes(m.group(2))
                start = int(m.group(1))
                for at in range((-start) % 4, len(data) - 3, 4):
                    address_taken.add(int.from_bytes(data[at:at + 4], 'little'))
                continue
            if line.startswith(' (type '):
                m = TYPE.match(line.rstrip())
                if m:
                    types[m.group(1)] = signature(m.group(2))
                continue
            if line.startswith(' (import '):
                m = IMPORT.match(line.rstrip())
                if m:
                    imports.add(m.group(1))
                    func_sig[m.group(1)] = signature(m.group(2))
                continue
            if line.startswith(' (elem '):
                m = re.match(r'^ \(elem (?:\$\S+ )?\(i32\.const (\d+)\)(?: func)?((?: \$\S+)*)\)$', line.rstrip())
                if not m:
                    sys.exit('waiting_functions: unread table segment: ' + line[:120])
                offset = int(m.group(1))
                names = [n[1:] for n in m.group(2).split()]
                if len(table) < offset + len(names):
                    table += [None] * (offset + len(names) - len(table))
                table[offset:offset + len(names)] = names
                continue
            if line.startswith(' (func '):
                m = FUNC_HEAD.match(line.rstrip())
                current = m.group(1)
                func_sig[current] = signature(m.group(2))
                calls[current] = (set(), [], set())
                continue
            if current is None:
                continue
            indent = len(line) - len(line.lstrip(' '))
            m = ANY_CONST.match(line.strip())
            if m and holder is not None and indent == holder[0] + 1:
                holder[1] += 1
                # The value a store, a set or a function-pointer parameter gets.
                if holder[2] is None or holder[1] == holder[2]:
                    code_constants.add(int(m.group(1)))
            if holder is not None and indent <= holder[0]:
                holder = None
            if holder is not None and indent == holder[0] + 1 and not m:
                holder[1] += 1
            stripped = line.strip()
            if stripped.startswith(('(i32.store ', '(i32.store\n')) or stripped == '(i32.store':
                holder = [indent, 0, 2]
            elif stripped.startswith(('(local.set ', '(local.tee ', '(global.set ')):
                holder = [indent, 0, 1]
            elif stripped.startswith('(call $') and '(*)' in unescape(stripped):
                holder = [indent, 0, None]
            for kind, callee in CALL.findall(line):
                inv = INVOKE.match(callee)
                if inv:
                    pending_invoke = (inv.group(1), callee if callee.startswith('legalfunc$') else None)
                else:
                    calls[current][0].add(callee)
            for type_name in INDIRECT.findall(line):
                calls[current][2].add(types[type_name])

    for wrapper, called in wrapped.items():
        calls[wrapper][1].extend(called)

    # What a call by index can reach: the table's functions of its type
    # whose index is in the data, and those of the program whose index is
    # a constant in the code (a function pointer passed on: a handler, the
    # shell given to the boot). A constant that only happens to equal an
    # index costs a few functions more, never one less.
    def reachable_by_index(index, name, waiting):
        if index in address_taken:
            return True
        return index in code_constants and name in waiting and not LIBRARY.match(unescape(name))

    waiting = set()
    while True:
        by_signature = {}
        for index, name in enumerate(table):
            if name is not None and reachable_by_index(index, name, waiting):
                by_signature.setdefault(func_sig[name], []).append(name)
        callers = {}
        for name, (direct, invokes, indirect) in calls.items():
            targets = set(direct)
            # The run-time libraries call no function of the program by
            # index but through std::function.
            by_index = not LIBRARY.match(unescape(name)) or STD_FUNCTION.search(unescape(name))
            for letters, index in invokes:
                if index is not None and 0 <= index < len(table) and table[index] is not None:
                    targets.add(table[index])
                elif by_index:
                    targets.update(by_signature.get(invoke_target_signature(letters), ()))
            if by_index:
                for sig in indirect:
                    targets.update(by_signature.get(sig, ()))
            for target in targets:
                callers.setdefault(target, set()).add(name)
        # Every function that reaches an import that can suspend.
        found = set()
        work = list(async_imports)
        while work:
            name = work.pop()
            for caller in callers.get(name, ()):
                if caller not in found:
                    found.add(caller)
                    work.append(caller)
        if found == waiting:
            break
        waiting = found

    # The page calls invoke_*'s target through dynCall_*, which calls by
    # index whatever the table holds of its type: it waits when one of
    # them waits.
    waiting_types = set(func_sig[name] for name in table if name in waiting)
    for name in calls:
        m = DYNCALL.match(name)
        if m and invoke_target_signature(m.group(1)) in waiting_types:
            waiting.add(name)
            if name.startswith('legalstub$') and name[len('legalstub$'):] in calls:
                waiting.add(name[len('legalstub$'):])

    listed = without_covered_patterns(waiting)
    with open(out_path, 'w', encoding='utf-8') as out:
        # wasm-opt's form: names parted by commas (a comma inside a name's
        # brackets does not part it).
        out.write(','.join(unescape(name) for name in listed) + '\n')
    print('waiting_functions: %d of %d functions can wait (%s)' %
          (len(waiting), len(calls), ', '.join(sorted(async_imports))))


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
