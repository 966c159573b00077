#!/usr/bin/env python3
"""Generates the enumerations of the business vocabulary from data/enumeradores.txt.

  gen_enums.py TABLE OUTDIR             KVUEnumeradores.h and KVUEnumeradores_<n>.cpp
  gen_enums.py --tests TABLE OUTDIR     EnumNames.h and EnumRoundTrips.inc for the tests

Outputs are written only when their text changes, so a table edit rebuilds
just what depends on it.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import enumdata  # noqa: E402

SOURCE_FILES = 4
CPP_TYPES = {'text': 'std::string', 'int': 'int', 'currency': 'Currency'}
PARAM_TYPES = {'text': 'const std::string&', 'int': 'int', 'currency': 'Currency'}


def cstr(s):
    out = []
    for ch in s:
        if ch in '\\"':
            out.append('\\' + ch)
        elif ch == '\n':
            out.append('\\n')
        else:
            out.append(ch)
    return '"' + ''.join(out) + '"'


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


def underlying(e):
    return 'int8_t' if e.base < 0 else 'uint8_t'


def value_ref(e, v):
    return f'{e.name}::{v}'


def op_result_type(e, op, enums_by_name):
    if op.kind == 'write':
        return CPP_TYPES[e.col_type(op.column)]
    if op.kind == 'read':
        return e.name
    if op.kind == 'list':
        return 'TParListaList'
    if op.kind == 'map':
        return op.target
    return op.result


def op_params(e, op):
    if op.kind in ('write', 'map'):
        return f'{e.name} pEnum'
    if op.kind == 'read':
        return f'{PARAM_TYPES[op.only or e.col_type(op.column)]} pValor'
    if op.kind == 'list':
        return ''
    return op.params


def header(enums, pairs):
    out = ['// Generated from shared/enums/data/enumeradores.txt by gen_enums.py; do not edit.',
           '#pragma once', '',
           '#include <cstdint>', '#include <string>', '',
           '#include "platform/rtl/Currency.h"', '#include "shared/enums/TParLista.h"', '']
    for e in enums:
        for c in e.comments[:1]:
            out.append(f'// {c}')
        first = e.values[0][0]
        vals = ', '.join(v for v, _ in e.values)
        if e.base:
            vals = f'{first} = {e.base}, ' + ', '.join(v for v, _ in e.values[1:])
        out.append(f'enum class {e.name} : {underlying(e)} {{ {vals} }};')
    out += ['', '// Conversions of the enumerations to and from their stored codes, integer codes and texts.',
            'class TEnum {', 'public:', '    TEnum() = delete;', '']
    for e in enums:
        if not e.ops:
            continue
        out.append(f'    // {e.name}')
        for op in e.ops:
            out.append(f'    static {op_result_type(e, op, None)} {op.name}({op_params(e, op)});')
    for p in pairs:
        out.append(f'    static TParListaList {p.name}();')
    out += ['};', '']
    return '\n'.join(out)


def table_name(e, col):
    return f'k{e.name}_{col}'


def emit_tables(e):
    out = []
    for i, (col, typ) in enumerate(e.cols):
        used = any(op.column == col or col in op.list_cols for op in e.ops)
        if not used:
            continue
        cells = [c[i] for _, c in e.values]
        if typ == 'text':
            items = ', '.join('nullptr' if c.missing else cstr(c.text) for c in cells)
            out.append(f'constexpr const char* {table_name(e, col)}[] = {{{items}}};')
        elif typ == 'int':
            items = ', '.join('std::nullopt' if c.missing else str(c.number) for c in cells)
            out.append(f'constexpr std::optional<int> {table_name(e, col)}[] = {{{items}}};')
        else:
            items = ', '.join('std::nullopt' if c.missing else f'Currency::FromRaw({c.number})' for c in cells)
            out.append(f'constexpr std::optional<Currency> {table_name(e, col)}[] = {{{items}}};')
    return out


def guard_expr(e, op):
    kind = {'': 'None', 'O': 'O', 'I': 'I', 'msg': 'Msg'}[op.guard]
    text = op.guard_msg if op.guard == 'msg' else e.name
    return f'enumtable::Guard{{enumtable::GuardKind::{kind}, {cstr(text)}}}'


def raise_stmt(e, op, typ):
    if op.msg:
        return f'throw EEnumeradorInvalido({cstr(op.msg)});'
    if op.prefix:
        return f'throw EEnumeradorInvalido({cstr(op.prefix)} + pValor);'
    shown = 'pValor' if typ == 'text' else 'std::to_string(pValor)'
    return f'throw EEnumeradorInvalido(enumtable::MsgValor({shown}, {cstr(e.name)}));'


def outcome(e, op, rule, typ):
    if rule == 'error':
        return raise_stmt(e, op, typ)
    return f'return {value_ref(e, rule)};'


def number_literal(cell, typ):
    return str(cell.number) if typ == 'int' else f'Currency::FromRaw({cell.number})'


def position(e):
    """Index in the tables of the value pEnum."""
    return 'enumtable::Ord(pEnum)' if e.base == 0 else f'enumtable::Ord(pEnum) - ({e.base})'


def ordinal(e):
    """Ordinal of the value at index p of the tables."""
    return 'p' if e.base == 0 else f'p + ({e.base})'


def emit_op(e, op):
    sig = f'{op_result_type(e, op, None)} TEnum::{op.name}({op_params(e, op)})'
    body = []
    if op.kind == 'write':
        typ = e.col_type(op.column)
        fn = 'TextAt' if typ == 'text' else 'NumberAt'
        body.append(f'return enumtable::{fn}({table_name(e, op.column)}, {position(e)}, {guard_expr(e, op)});')
    elif op.kind == 'read':
        typ = op.only or e.col_type(op.column)
        nocase = 'true' if op.nocase else 'false'
        if typ == 'text':
            body.append(f'if (pValor.empty()) {{')
            body.append(f'    {outcome(e, op, op.empty, typ)}')
            body.append('}')
        if op.column:
            if typ == 'text':
                body.append(f'if (const int p = enumtable::FindText({table_name(e, op.column)}, pValor, {nocase}); p >= 0) {{')
            else:
                body.append(f'if (const int p = enumtable::FindNumber({table_name(e, op.column)}, pValor); p >= 0) {{')
            body.append(f'    return static_cast<{e.name}>({ordinal(e)});')
            body.append('}')
        if op.reads:
            if typ == 'text':
                items = ', '.join(f'enumtable::TextRead<{e.name}>{{{cstr(c.text)}, {value_ref(e, v)}}}'
                                  for c, v in op.reads)
                body.append(f'static constexpr enumtable::TextRead<{e.name}> kReads[] = {{{items}}};')
                body.append(f'if (const auto v = enumtable::FindRead(kReads, pValor, {nocase})) {{')
            else:
                ctype = CPP_TYPES[typ]
                items = ', '.join(f'enumtable::NumberRead<{e.name}, {ctype}>{{{number_literal(c, typ)}, '
                                  f'{value_ref(e, v)}}}' for c, v in op.reads)
                body.append(f'static constexpr enumtable::NumberRead<{e.name}, {ctype}> kReads[] = {{{items}}};')
                body.append('if (const auto v = enumtable::FindRead(kReads, pValor)) {')
            body.append('    return *v;')
            body.append('}')
        body.append(outcome(e, op, op.other, typ))
    elif op.kind == 'list':
        vcol, dcol = op.list_cols
        for c in op.list_cols:
            idx = e.col_index(c)
            if any(cells[idx].missing for _, cells in e.values):
                raise enumdata.TableError(f'{op.name}: column {c} has values without a code')
        body.append(f'return enumtable::List({table_name(e, vcol)}, {table_name(e, dcol)});')
    elif op.kind == 'map':
        body.append('switch (pEnum) {')
        for a, b in op.mapping:
            body.append(f'case {value_ref(e, a)}:')
            body.append(f'    return {op.target}::{b};')
        if op.default:
            body.append('default:')
            body.append(f'    return {op.target}::{op.default};')
        body.append('}')
        if not op.default:
            body.append(f'enumtable::RaiseGuard({guard_expr(e, op)});')
    else:
        return []
    return [sig + ' {'] + ['    ' + b for b in body] + ['}', '']


def source(enums, pairs, chunk, chunks):
    out = ['// Generated from shared/enums/data/enumeradores.txt by gen_enums.py; do not edit.',
           '#include "shared/enums/KVUEnumeradores.h"', '',
           '#include <optional>', '#include <string>', '',
           '#include "shared/enums/EEnumeradorInvalido.h"', '#include "shared/enums/EnumTable.h"', '']
    chosen = [e for i, e in enumerate(enums) if i * chunks // len(enums) == chunk]
    for e in chosen:
        if not any(op.kind != 'hand' for op in e.ops):
            continue
        out.append(f'// {e.name}')
        out.append('namespace {')
        out += emit_tables(e)
        out.append('}  // namespace')
        out.append('')
        for op in e.ops:
            out += emit_op(e, op)
    if chunk == chunks - 1:
        for p in pairs:
            out.append(f'TParListaList TEnum::{p.name}() {{')
            out.append('    TParListaList lista;')
            for v, d in p.pairs:
                out.append(f'    lista.emplace_back({cstr(v)}, {cstr(d)});')
            out.append('    return lista;')
            out.append('}')
            out.append('')
    return '\n'.join(out)


def round_trip_pairs(e):
    """(write op, read op) whose composition should give the value back."""
    writes = [o for o in e.ops if o.kind == 'write']
    result = []
    for r in e.ops:
        if r.kind == 'read' and r.column:
            result += [(w, r) for w in writes if w.column == r.column]
        elif r.kind == 'read' or (r.kind == 'hand' and r.result == e.name):
            twin = r.name.replace('From', 'To', 1)
            result += [(w, r) for w in writes if w.name == twin]
    return result


def table_reads(e):
    """Reading operations without a writing twin, with the type of their code: each code of the table reads
    as its own value."""
    writes = {(w.column, w.name) for w in e.ops if w.kind == 'write'}
    result = []
    for r in e.ops:
        if r.kind == 'read' and r.column and not any(c == r.column for c, _ in writes):
            result.append((r, r.column))
        elif (r.kind == 'hand' and r.result == e.name and len(e.cols) == 1
              and r.name.replace('From', 'To', 1) not in {n for _, n in writes}):
            result.append((r, e.cols[0][0]))
    return result


def test_names(enums):
    out = ['// Generated from shared/enums/data/enumeradores.txt by gen_enums.py; do not edit.',
           '#pragma once', '', '#include <string_view>', '', '#include "shared/enums/KVUEnumeradores.h"', '',
           'namespace korvel::test {', '']
    for e in enums:
        vals = ', '.join(value_ref(e, v) for v, _ in e.values)
        out.append(f'inline constexpr {e.name} kAll{e.name}[] = {{{vals}}};')
        out.append(f'inline std::string_view NameOf({e.name} v) {{')
        out.append('    switch (v) {')
        for v, _ in e.values:
            out.append(f'    case {value_ref(e, v)}: return {cstr(v)};')
        out.append('    }')
        out.append('    return "?";')
        out.append('}')
    out += ['', '}  // namespace korvel::test', '']
    return '\n'.join(out)


def test_round_trips(enums):
    out = ['// Generated from shared/enums/data/enumeradores.txt by gen_enums.py; do not edit.',
           '// One RoundTrip call per writing operation and the reading operation that takes its output back; one',
           '// TableRead call per reading operation without a writing twin, over the codes of the table.']
    for e in enums:
        for w, r in round_trip_pairs(e):
            out.append(f'RoundTrip(out, {cstr(e.name)}, {cstr(w.name)}, {cstr(r.name)}, kAll{e.name}, '
                       f'[]({e.name} v) {{ return TEnum::{r.name}(TEnum::{w.name}(v)); }});')
        for r, col in table_reads(e):
            typ = e.col_type(col)
            idx = e.col_index(col)
            ctype = 'const char*' if typ == 'text' else CPP_TYPES[typ]
            rows = []
            for v, cells in e.values:
                c = cells[idx]
                if c.missing:
                    continue
                code = cstr(c.text) if typ == 'text' else number_literal(c, typ)
                rows.append(f'{{{code}, {value_ref(e, v)}}}')
            out.append(f'{{ static const std::pair<{ctype}, {e.name}> rows[] = {{{", ".join(rows)}}};')
            out.append(f'  TableRead(out, {cstr(r.name)}, rows, []({PARAM_TYPES[typ]} c) {{ return TEnum::{r.name}(c); }}); }}')
    out.append('')
    return '\n'.join(out)


def main(argv):
    tests = argv[1:2] == ['--tests']
    args = argv[2:] if tests else argv[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    table, outdir = args
    try:
        enums, pairs = enumdata.load(table)
        os.makedirs(outdir, exist_ok=True)
        if tests:
            write_if_changed(os.path.join(outdir, 'EnumNames.h'), test_names(enums))
            write_if_changed(os.path.join(outdir, 'EnumRoundTrips.inc'), test_round_trips(enums))
        else:
            write_if_changed(os.path.join(outdir, 'KVUEnumeradores.h'), header(enums, pairs))
            for chunk in range(SOURCE_FILES):
                write_if_changed(os.path.join(outdir, f'KVUEnumeradores_{chunk + 1}.cpp'),
                                 source(enums, pairs, chunk, SOURCE_FILES))
    except enumdata.TableError as err:
        print(f'{table}: {err}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
