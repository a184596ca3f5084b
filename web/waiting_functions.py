#!/usr/bin/env python3
"""Lists the functions of the page's program that can be on the stack while
the page waits, for wasm-opt's asyncify-onlylist.

ASYNCIFY on its own rewrites every function that calls through a function
pointer, and with JavaScript exceptions every call that has a destructor to
run goes through an invoke_* import, a call by table index: nearly the whole
program would be rewritten. Here the calls are followed instead:

- a direct call, and an invoke_* with a constant index, call that function;
- a virtual call (the function loaded from a slot of the vtable an object
  points to) calls what stands in that slot of a vtable: a function whose
  index is in the data at an address that is, less the slot's offset, an
  address a vtable is known by (a constant stored by the code, or a word of
  the data);
- any other call by index calls the functions of its type whose index is in
  the data, or is a value in the code (a function pointer handed on: the
  minute handler, the shell given to the boot);
- the run-time libraries call the program's functions by index only through
  std::function.

A function is listed when it reaches an import that can suspend the program.

  waiting_functions.py --emcc EMCC --wasm-dis WASM_DIS SCAN.wat ADVICE.txt OUT

SCAN.wat is the program linked with ASYNCIFY rewriting next to nothing and
its names kept (the same optimisations run before ASYNCIFY does, so its
functions are the ones ASYNCIFY sees); ADVICE.txt is what that link printed
with -sASYNCIFY_ADVISE, which names the imports that can suspend. Both
texts are read as the toolchain of WRITTEN_FOR writes them: EMCC and
WASM_DIS are asked their versions, and another one is refused rather than
read wrong (a list that misses one function freezes the page).

WAITING_LEAVE_OUT=NAME leaves the function NAME (with or without its
parameters) out of the list: the page then shows what a missed function
does.
"""
import os
import re
import subprocess
import sys

# The versions whose text this script was checked against: emscripten's,
# whose link names the imports, the invoke_*, dynCall_* and legal* wrappers
# and lays out the table and the data, and binaryen's, whose wasm-dis writes
# the folded text parsed here.
WRITTEN_FOR = {'emscripten': ('3.1.6',), 'binaryen': ('108',)}
VERSION_OF = {'emscripten': re.compile(r'\b(\d+\.\d+\.\d+)\b'),
              'binaryen': re.compile(r'\bversion (\d+)\b')}

FUNC_HEAD = re.compile(r'^ \(func \$(\S+)(.*)$')
IMPORT = re.compile(r'^ \(import "[^"]*" "[^"]*" \(func \$(\S+)(.*)\)\)$')
TYPE = re.compile(r'^ \(type \$(\S+) \(func(.*)\)\)$')
ELEM = re.compile(r'^ \(elem (?:\$\S+ )?\(i32\.const (\d+)\)(?: func)?((?: \$\S+)*)\)$')
DATA = re.compile(r'^ \(data (?:\$\S+ )?\(i32\.const (\d+)\) "(.*)"\)$')
CONST = re.compile(r'^\(i32\.const (-?\d+)\)$')
LOAD = re.compile(r'^\(i32\.load(?: offset=(\d+))?(?: align=\d+)?$')
ASYNC_IMPORT = re.compile(r'^\[asyncify\] (\S+) is an import that can change the state')
# The C and C++ run-time libraries: what they call by index is their own
# (facets, streams, the exception machinery), but for std::function.
LIBRARY = re.compile(r'^(?:\S+ )?(?:std::|__cxxabiv1::|operator (?:new|delete)|[a-z_0-9$.]+$)')
STD_FUNCTION = re.compile(r'std::__2::__function::|std::__2::function<')
# The processor never waits: its interrupt services, devices and memory
# window answer at once (the page's runner yields between slices, outside
# it). The calls it makes by index would otherwise list it, and its loop
# rewritten by ASYNCIFY runs several times slower. The BIOS and DOS
# services it calls answer at once too, and never call the host: the calls
# they make through std::function would otherwise list them by their type
# alone (a shell function of the same type that waits), rewritten for
# nothing. Their lambdas are named inside std::function's own.
NEVER_WAITS = re.compile(r'^(?:std::__2::__function::__(?:func|alloc_func)<)?'
                         r'(?:machine::cpu::Processor::|machine::bios::|platform::dos_kernel::)')
DYNCALL = re.compile(r'^(?:legalstub\$)?dynCall_([vijfd]+)$')
INVOKE = re.compile(r'^(?:legalimport\$|legalfunc\$)?invoke_([vijfd]+)$')
LETTER_TYPES = {'i': 'i32', 'j': 'i64', 'f': 'f32', 'd': 'f64'}


class Node:
    """One expression of the text format: its first line and its operands."""
    __slots__ = ('text', 'children')

    def __init__(self, text):
        self.text = text
        self.children = []

    def op(self):
        return self.text[1:].split(' ', 1)[0]

    def word(self, n):
        words = self.text[1:].rstrip(')').split(' ')
        return words[n] if n < len(words) else None


def parse_body(lines):
    """The expressions of a function, from binaryen's folded text (one
    expression a line, its operands one space further in)."""
    root = Node('(body')
    stack = [root]
    for line in lines:
        text = line.strip()
        if not text:
            continue
        if text == ')':
            if len(stack) > 1:
                stack.pop()
            continue
        node = Node(text)
        stack[-1].children.append(node)
        if text.count('(') > text.count(')'):
            stack.append(node)
    return root


def walk(node):
    yield node
    for child in node.children:
        yield from walk(child)


def signature(text):
    """(params, results) of a function or type text: "(param $0 i32) (result i32)"."""
    params = []
    for group in re.findall(r'\(param((?: \$\S+)? [^()]*)\)', text):
        params += [w for w in group.split() if not w.startswith('$')]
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


def list_form(name):
    """The name as wasm-opt's list takes it. It parts the list at commas
    outside brackets, so the brackets of an operator's name (operator<,
    operator->, operator, ...) become '*', which matches any character."""
    name = re.sub(r'operator(<<=|>>=|<=>|<<|>>|<=|>=|->\*|->|<|>|,)',
                  lambda m: 'operator' + '*' * len(m.group(1)), name)
    depth = 0
    for c in name:
        depth += (c in '(<[{') - (c in ')>]}')
        if depth < 0:
            break
    # Still unbalanced (a demangled decltype can be): no bracket or comma at all.
    if depth != 0:
        name = re.sub(r'[()<>\[\]{},]', '*', name)
    return name


def without_covered_patterns(names):
    """The names in wasm-opt's list form and order, less the patterns
    another one already covers.

    A name with a '*' (a pointer type) is a pattern to wasm-opt, '*' standing
    for any text. wasm-opt gives each function the first pattern, in the
    order of the escaped names, that matches it, and warns of a pattern no
    function got ("...(char const*, unsigned long)" takes the function of
    "...(char const*, unsigned long, unsigned long)"). Such a pattern is left
    out: its function is rewritten all the same.
    """
    kept = []
    patterns = []
    for name in sorted(names):
        form = list_form(unescape(name))
        if '*' in form:
            if any(p.fullmatch(form) for p in patterns):
                continue
            patterns.append(re.compile('.*'.join(re.escape(part) for part in form.split('*')), re.DOTALL))
        kept.append(form)
    return kept


def unescape(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


class Function:
    """What one function calls."""

    def __init__(self, name, sig):
        self.name = name
        self.sig = sig
        self.direct = set()
        # (callee type, vtable slot offsets or None, constant index or None)
        self.by_index = []
        self.library = LIBRARY.match(unescape(name)) and not STD_FUNCTION.search(unescape(name))
        # Calls through legalfunc$invoke_*: (wrapper, call).
        self.wrapped_calls = []


def read_function(function, body, value_constants, handed):
    params = len(function.sig[0])
    assigned = {}
    for node in walk(body):
        if node.op() in ('local.set', 'local.tee') and node.children:
            assigned.setdefault(node.word(1), []).append(node.children[0])

    def loaded_pointer(node):
        # An i32 read from memory: an object's vtable pointer.
        if node.op() == 'i32.load':
            return True
        if node.op() == 'local.get':
            local = node.word(1)
            values = assigned.get(local)
            return (not is_param(local) and bool(values) and all(v.op() == 'i32.load' for v in values))
        return False

    def is_param(local):
        return local.startswith('$') and local[1:].isdigit() and int(local[1:]) < params

    def slots(node, depth=0):
        """The vtable slot offsets the expression reads a function from, or None."""
        m = LOAD.match(node.text)
        if m and len(node.children) == 1 and loaded_pointer(node.children[0]):
            return {int(m.group(1) or 0)}
        if node.op() == 'local.get' and depth == 0:
            local = node.word(1)
            values = assigned.get(local)
            if is_param(local) or not values:
                return None
            found = set()
            for value in values:
                s = slots(value, 1)
                if s is None:
                    return None
                found |= s
            return found
        return None

    for node in walk(body):
        op = node.op()
        if op == 'call':
            callee = node.word(1)[1:]
            invoke = INVOKE.match(callee)
            args = node.children
            # Constants handed to a parameter that is a function pointer.
            constants = [int(m.group(1)) for m in (CONST.match(a.text) for a in args[1 if invoke else 0:]) if m]
            if not invoke:
                if '(*)' in unescape(callee):
                    value_constants.update(constants)
                function.direct.add(callee)
                continue
            if callee.startswith('legalfunc$'):
                # legalfunc$invoke_*, a function of its own on the stack,
                # calls the import with the index it is given.
                function.direct.add(callee)
            target_sig = invoke_target_signature(invoke.group(1))
            first = args[0] if args else None
            m = CONST.match(first.text) if first is not None else None
            call = (target_sig, None if m else slots(first), int(m.group(1)) if m else None)
            if m:
                handed.append((int(m.group(1)), constants))
            if callee.startswith('legalfunc$'):
                function.wrapped_calls.append((callee, call))
            else:
                function.by_index.append(call)
        elif op == 'call_indirect':
            type_name = re.search(r'\(type \$(\S+)\)', node.text).group(1)
            callee = node.children[-1] if node.children else None
            function.by_index.append((type_name, slots(callee) if callee is not None else None, None))
        elif op in ('i32.store', 'local.set', 'local.tee', 'global.set'):
            # A value kept: a function pointer, or an object's vtable pointer.
            if node.children:
                m = CONST.match(node.children[-1].text)
                if m:
                    value_constants.add(int(m.group(1)))


def tool_version(kind, program):
    """The version PROGRAM --version gives, or what went wrong."""
    try:
        answer = subprocess.run([program, '--version'], capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.SubprocessError) as e:
        return 'unknown (%s)' % e
    first = (answer.stdout or answer.stderr).strip().splitlines()
    m = VERSION_OF[kind].search(first[0]) if first else None
    return m.group(1) if m else 'unknown (%r)' % (first[0] if first else '')


def check_toolchain(emcc, wasm_dis):
    found = {'emscripten': tool_version('emscripten', emcc), 'binaryen': tool_version('binaryen', wasm_dis)}
    wrong = [kind for kind in found if found[kind] not in WRITTEN_FOR[kind]]
    if wrong:
        sys.exit('waiting_functions: written for %s, not %s: their text may read differently; check the list '
                 'against the page before adding the version to WRITTEN_FOR' %
                 (' and '.join('%s %s' % (kind, '/'.join(WRITTEN_FOR[kind])) for kind in wrong),
                  ' and '.join('%s %s' % (kind, found[kind]) for kind in wrong)))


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
    func_sig = {}
    table = []
    data_words = {}
    value_constants = set()
    # (table index an invoke_* calls, the constants it hands on)
    handed = []
    functions = {}

    def finish(name, body):
        if name is not None:
            read_function(functions[name], parse_body(body), value_constants, handed)

    with open(wat_path, encoding='utf-8') as wat:
        current = None
        body = []
        for line in wat:
            if line.startswith(' (') and not line.startswith('  '):
                finish(current, body)
                current, body = None, []
                stripped = line.rstrip()
                if line.startswith(' (func '):
                    m = FUNC_HEAD.match(stripped)
                    current = m.group(1)
                    func_sig[current] = signature(m.group(2).split(' (local ')[0])
                    functions[current] = Function(current, func_sig[current])
                elif line.startswith(' (type '):
                    m = TYPE.match(stripped)
                    if m:
                        types[m.group(1)] = signature(m.group(2))
                elif line.startswith(' (import '):
                    m = IMPORT.match(stripped)
                    if m:
                        func_sig[m.group(1)] = signature(m.group(2))
                elif line.startswith(' (elem '):
                    m = ELEM.match(stripped)
                    if not m:
                        sys.exit('waiting_functions: unread table segment: ' + line[:120])
                    offset = int(m.group(1))
                    names = [n[1:] for n in m.group(2).split()]
                    if len(table) < offset + len(names):
                        table += [None] * (offset + len(names) - len(table))
                    table[offset:offset + len(names)] = names
                elif line.startswith(' (data '):
                    m = DATA.match(stripped)
                    if not m:
                        sys.exit('waiting_functions: unread data segment: ' + line[:120])
                    data = data_bytes(m.group(2))
                    start = int(m.group(1))
                    for at in range((-start) % 4, len(data) - 3, 4):
                        data_words.setdefault(int.from_bytes(data[at:at + 4], 'little'), []).append(start + at)
                continue
            if current is not None:
                body.append(line)
        finish(current, body)

    # Calls by index through legalfunc$invoke_* belong to the wrapper.
    for function in list(functions.values()):
        for wrapper, call in function.wrapped_calls:
            if wrapper in functions:
                functions[wrapper].by_index.append(call)

    for index, constants in handed:
        if 0 <= index < len(table) and table[index] is not None and '(*)' in unescape(table[index]):
            value_constants.update(constants)

    # Addresses a vtable is known by: what constructors store in objects,
    # and what objects made in the data hold.
    points = value_constants | set(data_words)
    # Type name -> signature, for call_indirect.
    def sig_of(t):
        return types[t] if isinstance(t, str) else t

    entries = [(index, name) for index, name in enumerate(table) if name is not None]
    in_data = {}
    for index, name in entries:
        if index in data_words:
            in_data.setdefault(func_sig[name], []).append((name, data_words[index]))
    pointers = {}
    for index, name in entries:
        if index in value_constants and not LIBRARY.match(unescape(name)):
            pointers.setdefault(func_sig[name], []).append(name)
    slot_cache = {}

    def slot_targets(sig, slot):
        key = (sig, slot)
        if key not in slot_cache:
            slot_cache[key] = set(name for name, addresses in in_data.get(sig, ())
                                  if any(a - slot in points for a in addresses))
        return slot_cache[key]

    callers = {}
    for function in functions.values():
        targets = set(function.direct)
        for t, slots, index in function.by_index:
            sig = sig_of(t)
            if index is not None:
                if 0 <= index < len(table) and table[index] is not None:
                    targets.add(table[index])
                continue
            if function.library:
                continue
            if slots is not None:
                for slot in slots:
                    targets |= slot_targets(sig, slot)
            else:
                targets.update(name for name, _ in in_data.get(sig, ()))
                targets.update(pointers.get(sig, ()))
        for target in targets:
            callers.setdefault(target, set()).add(function.name)

    # Every function that reaches an import that can suspend.
    waiting = set()
    because = {}
    work = list(async_imports)
    while work:
        name = work.pop()
        for caller in callers.get(name, ()):
            if caller not in waiting and not NEVER_WAITS.match(unescape(caller)):
                waiting.add(caller)
                because[caller] = name
                work.append(caller)
    # WAITING_WHY=TEXT prints why the first function whose name holds TEXT
    # is listed: the calls down to the import.
    asked = os.environ.get('WAITING_WHY')
    if asked:
        for name in sorted(waiting):
            if asked in unescape(name):
                while name in because:
                    print('  ' + unescape(name)[:160])
                    name = because[name]
                print('  ' + name)
                break

    # The page calls invoke_*'s target through dynCall_*, which calls by
    # index whatever the table holds of its type: it waits when one of
    # them waits.
    waiting_types = set(func_sig[name] for name in table if name in waiting)
    for name in functions:
        m = DYNCALL.match(name)
        if m and invoke_target_signature(m.group(1)) in waiting_types:
            waiting.add(name)
            if name.startswith('legalstub$') and name[len('legalstub$'):] in functions:
                waiting.add(name[len('legalstub$'):])

    left_out = os.environ.get('WAITING_LEAVE_OUT')
    if left_out:
        waiting = set(name for name in waiting if left_out not in (unescape(name), unescape(name).split('(')[0]))
    with open(out_path, 'w', encoding='utf-8') as out:
        # wasm-opt's form: names parted by commas (a comma inside a name's
        # brackets does not part it).
        out.write(','.join(without_covered_patterns(waiting)) + '\n')
    print('waiting_functions: %d of %d functions can wait (%s)' %
          (len(waiting), len(functions), ', '.join(sorted(async_imports))))


if __name__ == '__main__':
    arguments = sys.argv[1:]
    if len(arguments) != 7 or arguments[0] != '--emcc' or arguments[2] != '--wasm-dis':
        sys.exit(__doc__)
    check_toolchain(arguments[1], arguments[3])
    main(*arguments[4:])
