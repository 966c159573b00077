#!/usr/bin/env python3
"""Generates the binding of the "Transacoes" document from data/transacoes.txt.

  gen_transacoes.py TABLE OUTDIR            KVUXMLTransacoes.h and KVUXMLTransacoes.cpp
  gen_transacoes.py --dump TABLE OUTDIR     TransacoesDump.h and TransacoesDump.cpp: every read of the
                                            binding, one line per member, for tests, fuzzing and benchmarks

Outputs are written only when their text changes. A table that names a type it does not define, numbers
a type's members with a gap or twice, or gives one name twice in a type is refused.
"""

import os
import re
import sys

VALUE_KINDS = ('attribute', 'text')
REF_KINDS = ('element', 'list', 'items')
# Names of the base classes' operations that a member may not take.
RESERVED = {'AfterConstruction', 'Element', 'OwnerDocument', 'NodeName', 'GetAttribute', 'SetAttribute',
            'GetChildValue', 'SetChildValue', 'ChildNode', 'Child', 'RebindDocument', 'BindTo', 'CastNode',
            'HasChild', 'Count', 'Node', 'Add', 'Insert', 'Delete', 'Clear', 'ItemAs', 'ItemName', 'Items',
            'OnElement'}


class TableError(Exception):
    pass


class Member:
    def __init__(self, number, name, kind, ref, read_as, line):
        self.number, self.name, self.kind, self.ref, self.read_as, self.line = number, name, kind, ref, read_as, line


class Type:
    def __init__(self, name, is_list, line):
        self.name, self.is_list, self.line = name, is_list, line
        self.members = []
        self.item = self.item_type = None
        self.qtd = False

    @property
    def cls(self):
        return f'TXML{self.name}Type'

    @property
    def iface(self):
        return f'IXML{self.name}Type'


def load(path):
    types, order, current = {}, [], None
    with open(path, encoding='utf-8') as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.rstrip('\n')
            stripped = line.strip()
            if not stripped or stripped.startswith('#'):
                continue
            where = f'{path}:{lineno}'
            fields = stripped.split()
            if not line.startswith(' '):
                if fields[0] == 'node' and len(fields) == 2:
                    t = Type(fields[1], False, where)
                elif fields[0] == 'list' and len(fields) in (4, 5) and fields[4:] in ([], ['Qtd']):
                    t = Type(fields[1], True, where)
                    t.item, t.item_type, t.qtd = fields[2], fields[3], len(fields) == 5
                else:
                    raise TableError(f'{where}: expected "node <Name>" or "list <Name> <Item> <Type> [Qtd]"')
                if t.name in types:
                    raise TableError(f'{where}: type {t.name} defined twice')
                types[t.name] = t
                order.append(t)
                current = t if not t.is_list else None
                continue
            if current is None:
                raise TableError(f'{where}: a member outside a node type')
            m = re.match(r'(\d+)\s+(\w+)\s+(attribute|text|element|list|items)\s+(.*)$', stripped)
            if not m:
                raise TableError(f'{where}: expected "<#> <Name> <kind> ..."')
            number, name, kind, rest = int(m.group(1)), m.group(2), m.group(3), m.group(4).strip()
            ref = None
            if kind in REF_KINDS:
                parts = rest.split(None, 1)
                if not parts:
                    raise TableError(f'{where}: {kind} without its type')
                ref, rest = parts[0], parts[1] if len(parts) > 1 else ''
            if not rest:
                raise TableError(f'{where}: member {name} without its Read as')
            current.members.append(Member(number, name, kind, ref, rest, where))
    check(types)
    for t in order:
        t.members.sort(key=lambda m: m.number)
    return order, types


def check(types):
    for t in types.values():
        if t.is_list:
            item = types.get(t.item_type)
            if item is None or item.is_list:
                raise TableError(f'{t.line}: list {t.name} names {t.item_type}, which is no node type')
            continue
        numbers = sorted(m.number for m in t.members)
        if numbers != list(range(1, len(numbers) + 1)):
            raise TableError(f'{t.line}: members of {t.name} are not numbered 1 to {len(numbers)}: {numbers}')
        names = [m.name for m in t.members]
        for name in names:
            if names.count(name) > 1:
                raise TableError(f'{t.line}: {t.name} names {name} twice')
        for m in t.members:
            if m.name in RESERVED or f'Set{cap(m.name)}' in RESERVED:
                raise TableError(f'{m.line}: {m.name} is the name of an operation of the base classes')
            if m.kind in REF_KINDS:
                target = types.get(m.ref)
                wanted_list = m.kind == 'list'
                if target is None or target.is_list != wanted_list:
                    kind = 'list' if wanted_list else 'node'
                    raise TableError(f'{m.line}: {m.name} names {m.ref}, which is no {kind} type')
    # The dump walks every element member, so the types must not contain themselves.
    state = {}

    def visit(name, trail):
        if state.get(name) == 'done':
            return
        if state.get(name) == 'open':
            raise TableError(f'types contain themselves: {" > ".join(trail + [name])}')
        state[name] = 'open'
        for child in children(types[name], types):
            visit(child, trail + [name])
        state[name] = 'done'

    for name in types:
        visit(name, [])


def children(t, types):
    if t.is_list:
        return [t.item_type]
    r = []
    for m in t.members:
        if m.kind == 'items':
            r.append(m.ref)
        elif m.kind in REF_KINDS:
            r.append(m.ref)
    return r


def cap(name):
    return name[0].upper() + name[1:]


def cstr(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def items_list_class(m, types):
    return f'TXML{types[m.ref].name}TypeList'


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


# ---- the binding

def header(order, types):
    out = ['// Generated by fiscal/intake/gen/gen_transacoes.py from fiscal/intake/data/transacoes.txt; do not edit.',
           '#pragma once', '', '#include "platform/xml/TXMLNode.h"', '', '#include <memory>', '#include <string>', '']
    for t in order:
        out.append(f'class {t.cls};')
        out.append(f'using {t.iface} = {t.cls};')
    hosted = [(t, m) for t in order if not t.is_list for m in t.members if m.kind == 'items']
    for t, m in hosted:
        lc = items_list_class(m, types)
        out.append(f'class {lc};')
        out.append(f'using I{lc[1:]} = {lc};')
    out.append('')
    for t, m in hosted:
        item = types[m.ref]
        lc = items_list_class(m, types)
        out += [f'// The "{m.name}" elements standing right on "{t.name}".',
                f'class {lc} : public TXMLNodeCollection {{', 'public:',
                f'    {item.iface}* Items(int index);',
                f'    {item.iface}* Add();',
                f'    {item.iface}* Insert(int index);', '};', '']
    for t in order:
        if t.is_list:
            item = types[t.item_type]
            out += [f'class {t.cls} : public TXMLNodeCollection {{', 'public:', '    void AfterConstruction() override;']
            if t.qtd:
                out.append('    std::string Qtd();')
            out.append(f'    {item.iface}* Items(int index);')
            if t.qtd:
                out.append('    void SetQtd(const std::string& value);')
            out += [f'    {item.iface}* Add();', f'    {item.iface}* Insert(int index);', '};', '']
            continue
        out += [f'class {t.cls} : public TXMLNode {{', 'public:']
        if any(m.kind in REF_KINDS for m in t.members):
            out.append('    void AfterConstruction() override;')
        hosted_here = [m for m in t.members if m.kind == 'items']
        if hosted_here:
            out.append('    void RebindDocument(TXMLDocument* document) override;')
        for m in t.members:
            if m.kind in VALUE_KINDS:
                out.append(f'    std::string {m.name}();')
            elif m.kind == 'items':
                lc = items_list_class(m, types)
                out.append(f'    I{lc[1:]}* {m.name}();')
            else:
                out.append(f'    {types[m.ref].iface}* {m.name}();')
        for m in t.members:
            if m.kind in VALUE_KINDS:
                out.append(f'    void Set{cap(m.name)}(const std::string& value);')
        if hosted_here:
            out.append('')
            out.append('private:')
            for m in hosted_here:
                out.append(f'    std::unique_ptr<{items_list_class(m, types)}> F{m.name};')
        out += ['};', '']
    root = order[0]
    out += [f'// The document element "{root.name}" of a loaded document: with no document element an empty one is',
            f'// made; a document element of another name (letter case counts) raises EXMLError.',
            f'{root.iface}* Get{root.name}(TXMLDocument& document);', '']
    return '\n'.join(out)


def source(order, types):
    out = ['// Generated by fiscal/intake/gen/gen_transacoes.py from fiscal/intake/data/transacoes.txt; do not edit.',
           '#include "fiscal/intake/KVUXMLTransacoes.h"', '']
    root = order[0]
    out += [f'{root.iface}* Get{root.name}(TXMLDocument& document) {{',
            f'    return BindDocumentElement<{root.cls}>(document, {cstr(root.name)});', '}', '']
    for t in order:
        for m in t.members if not t.is_list else []:
            if m.kind != 'items':
                continue
            item = types[m.ref]
            lc = items_list_class(m, types)
            out += [f'{item.iface}* {lc}::Items(int index) {{ return ItemAs<{item.cls}>(index); }}',
                    f'{item.iface}* {lc}::Add() {{ return CastNode<{item.cls}>(TXMLNodeCollection::Add(), ItemName()); }}',
                    f'{item.iface}* {lc}::Insert(int index) {{',
                    f'    return CastNode<{item.cls}>(TXMLNodeCollection::Insert(index), ItemName());', '}', '']
    for t in order:
        c = t.cls
        if t.is_list:
            item = types[t.item_type]
            out += [f'void {c}::AfterConstruction() {{', f'    RegisterItem({cstr(t.item)}, MakeXMLNode<{item.cls}>);', '}']
            if t.qtd:
                out.append(f'std::string {c}::Qtd() {{ return GetAttribute("Qtd"); }}')
                out.append(f'void {c}::SetQtd(const std::string& value) {{ SetAttribute("Qtd", value); }}')
            out += [f'{item.iface}* {c}::Items(int index) {{ return ItemAs<{item.cls}>(index); }}',
                    f'{item.iface}* {c}::Add() {{ return CastNode<{item.cls}>(TXMLNodeCollection::Add(), ItemName()); }}',
                    f'{item.iface}* {c}::Insert(int index) {{',
                    f'    return CastNode<{item.cls}>(TXMLNodeCollection::Insert(index), ItemName());', '}', '']
            continue
        refs = [m for m in t.members if m.kind in ('element', 'list')]
        hosted = [m for m in t.members if m.kind == 'items']
        if refs or hosted:
            out.append(f'void {c}::AfterConstruction() {{')
            if refs:
                out.append('    static const TChildType Children[] = {')
                for m in refs:
                    out.append(f'        {{{cstr(m.name)}, MakeXMLNode<{types[m.ref].cls}>}},')
                out.append('    };')
                out.append('    RegisterChildNodes(Children);')
            for m in hosted:
                lc = items_list_class(m, types)
                out.append(f'    F{m.name} = TXMLNodeCollection::OnElement<{lc}>(*this, {cstr(m.name)}, '
                           f'MakeXMLNode<{types[m.ref].cls}>);')
            out.append('}')
        if hosted:
            out.append(f'void {c}::RebindDocument(TXMLDocument* document) {{')
            out.append('    TXMLNode::RebindDocument(document);')
            for m in hosted:
                out.append(f'    F{m.name}->RebindDocument(document);')
            out.append('}')
        for m in t.members:
            n = cstr(m.name)
            if m.kind == 'attribute':
                out.append(f'std::string {c}::{m.name}() {{ return GetAttribute({n}); }}')
            elif m.kind == 'text':
                out.append(f'std::string {c}::{m.name}() {{ return GetChildValue({n}); }}')
            elif m.kind == 'items':
                lc = items_list_class(m, types)
                out.append(f'I{lc[1:]}* {c}::{m.name}() {{ return F{m.name}.get(); }}')
            else:
                r = types[m.ref]
                out.append(f'{r.iface}* {c}::{m.name}() {{ return Child<{r.cls}>({n}); }}')
        for m in t.members:
            n = cstr(m.name)
            if m.kind == 'attribute':
                out.append(f'void {c}::Set{cap(m.name)}(const std::string& value) {{ SetAttribute({n}, value); }}')
            elif m.kind == 'text':
                out.append(f'void {c}::Set{cap(m.name)}(const std::string& value) {{ SetChildValue({n}, value); }}')
        out.append('')
    return '\n'.join(out)


# ---- the dump of every member

def dump_header(order):
    root = order[0]
    return '\n'.join([
        '// Generated by fiscal/intake/gen/gen_transacoes.py from fiscal/intake/data/transacoes.txt; do not edit.',
        '#pragma once', '', '#include "fiscal/intake/KVUXMLTransacoes.h"', '', '#include <cstddef>', '#include <string>', '',
        '// Reads every member of the tables through the binding, element members and list items included.',
        '// With Lines each value gives one line "path = value" ("@" before an attribute); without, only the',
        '// number of values and their bytes are kept. PresentOnly skips element and list members that the',
        '// document does not hold (nothing is then created by the reads of members that are absent).',
        'struct TTransacoesDump {',
        '    bool Lines = true;',
        '    bool PresentOnly = false;',
        '    std::string Text;',
        '    std::size_t Values = 0;',
        '    std::size_t Bytes = 0;',
        '    std::string Path;',
        '',
        '    void Value(const char* name, bool attribute, const std::string& value);',
        '    void Push(const char* name);',
        '    void PushItem(const char* name, int index);',
        '    void Pop(std::size_t size) { Path.resize(size); }',
        '};',
        '',
        f'void Dump{root.name}({root.iface}* node, TTransacoesDump& dump);',
        ''])


def dump_source(order, types):
    root = order[0]
    out = ['// Generated by fiscal/intake/gen/gen_transacoes.py from fiscal/intake/data/transacoes.txt; do not edit.',
           '#include "fiscal/intake/TransacoesDump.h"', '', 'void TTransacoesDump::Value(const char* name, bool attribute, const std::string& value) {',
           '    ++Values;', '    Bytes += value.size();', '    if (!Lines)', '        return;',
           '    Text += Path;', '    Text += attribute ? "/@" : "/";', '    Text += name;', '    Text += " = ";',
           '    Text += value;', '    Text += "\\n";', '}', '',
           'void TTransacoesDump::Push(const char* name) {', '    Path += "/";', '    Path += name;', '}', '',
           'void TTransacoesDump::PushItem(const char* name, int index) {', '    Path += "/";', '    Path += name;',
           '    Path += "[";', '    Path += std::to_string(index);', '    Path += "]";', '}', '', 'namespace {', '']
    for t in order:
        out.append(f'void Dump({t.iface}* node, TTransacoesDump& dump);')
    out.append('')
    for t in order:
        out.append(f'void Dump({t.iface}* node, TTransacoesDump& dump) {{')
        if t.is_list:
            if t.qtd:
                out.append('    dump.Value("Qtd", true, node->Qtd());')
            out += ['    for (int i = 0, n = node->Count(); i < n; ++i) {', '        const std::size_t size = dump.Path.size();',
                    f'        dump.PushItem({cstr(t.item)}, i);', '        Dump(node->Items(i), dump);',
                    '        dump.Pop(size);', '    }', '}', '']
            continue
        for m in t.members:
            n = cstr(m.name)
            if m.kind in VALUE_KINDS:
                attr = 'true' if m.kind == 'attribute' else 'false'
                out.append(f'    dump.Value({n}, {attr}, node->{m.name}());')
            elif m.kind == 'items':
                item = types[m.ref]
                out += ['    for (int i = 0, n = node->' + m.name + '()->Count(); i < n; ++i) {',
                        '        const std::size_t size = dump.Path.size();', f'        dump.PushItem({n}, i);',
                        f'        Dump(node->{m.name}()->Items(i), dump);', '        dump.Pop(size);', '    }']
            else:
                out += [f'    if (!dump.PresentOnly || node->HasChild({n})) {{', '        const std::size_t size = dump.Path.size();',
                        f'        dump.Push({n});', f'        Dump(node->{m.name}(), dump);', '        dump.Pop(size);', '    }']
        out += ['}', '']
    out += ['} // namespace', '', f'void Dump{root.name}({root.iface}* node, TTransacoesDump& dump) {{',
            f'    dump.Push({cstr(root.name)});', '    Dump(node, dump);', '    dump.Pop(0);', '}', '']
    return '\n'.join(out)


def main(argv):
    dump = argv[1:2] == ['--dump']
    args = argv[2:] if dump else argv[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    table, outdir = args
    try:
        order, types = load(table)
    except TableError as e:
        print(f'gen_transacoes.py: {e}', file=sys.stderr)
        return 1
    os.makedirs(outdir, exist_ok=True)
    if dump:
        write_if_changed(os.path.join(outdir, 'TransacoesDump.h'), dump_header(order))
        write_if_changed(os.path.join(outdir, 'TransacoesDump.cpp'), dump_source(order, types))
    else:
        write_if_changed(os.path.join(outdir, 'KVUXMLTransacoes.h'), header(order, types))
        write_if_changed(os.path.join(outdir, 'KVUXMLTransacoes.cpp'), source(order, types))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
