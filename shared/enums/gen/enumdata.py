"""Reader of the enumeration table (data/enumeradores.txt).

The table is line based; see the head of the data file for the grammar.
Every reference (value, column, target enumeration) is checked here, so a
typo in the table stops the build instead of producing a wrong conversion.
"""

import re
from dataclasses import dataclass, field

TOKEN_RE = re.compile(r'\s*(?:(\w[\w-]*)=)?("(?:[^"\\]|\\.)*"|[^\s"]+)')
TYPES = {'s': 'text', 'i': 'int', 'c': 'currency'}


class TableError(Exception):
    pass


@dataclass
class Cell:
    """One form of a value; missing means the value has no code in that form."""
    missing: bool = False
    text: str = ''
    number: int = 0  # int, or currency in ten-thousandths

    def is_empty_text(self):
        return not self.missing and self.text == ''


@dataclass
class Op:
    name: str
    kind: str  # write, read, list, map, hand
    column: str = ''  # write/read column; for read only-<type> the type
    only: str = ''  # type of an explicit read list (text, int, currency)
    guard: str = ''  # '', 'O', 'I', 'msg'
    guard_msg: str = ''
    nocase: bool = False
    empty: str = ''  # value name or 'error'
    other: str = ''  # value name or 'error'
    msg: str = ''  # fixed error text
    prefix: str = ''  # error text followed by the input
    reads: list = field(default_factory=list)  # (Cell, value name)
    list_cols: tuple = ()
    target: str = ''  # map target enumeration
    default: str = ''
    mapping: list = field(default_factory=list)  # (from, to)
    result: str = ''  # hand: result type
    params: str = ''  # hand: parameter list
    line: int = 0


@dataclass
class Enum:
    name: str
    line: int
    comments: list = field(default_factory=list)
    cols: list = field(default_factory=list)  # (name, type)
    values: list = field(default_factory=list)  # (name, [Cell])
    ops: list = field(default_factory=list)

    def col_type(self, col):
        for n, t in self.cols:
            if n == col:
                return t
        raise TableError(f'{self.name}: no column {col}')

    def col_index(self, col):
        for i, (n, _) in enumerate(self.cols):
            if n == col:
                return i
        raise TableError(f'{self.name}: no column {col}')

    def value_names(self):
        return [v for v, _ in self.values]

    @property
    def base(self):
        """Ordinal of the first value (only the database kind starts at -1)."""
        return -1 if self.name == 'TEnumBancoDados' else 0

    @property
    def short(self):
        return self.name[len('TEnum'):] if self.name.startswith('TEnum') else self.name[len('Enum'):]


@dataclass
class Pairs:
    name: str
    comments: list = field(default_factory=list)
    pairs: list = field(default_factory=list)


def unquote(tok):
    if tok.startswith('"'):
        return re.sub(r'\\(.)', r'\1', tok[1:-1])
    return tok


def tokens(text, lineno):
    out = []
    pos = 0
    text = text.rstrip()
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m or m.end() == pos:
            raise TableError(f'line {lineno}: cannot read {text[pos:]!r}')
        out.append((m.group(1), m.group(2)))
        pos = m.end()
    return out


def parse_cell(tok, typ, lineno):
    if tok == '-':
        return Cell(missing=True)
    if typ == 'text':
        if not tok.startswith('"'):
            raise TableError(f'line {lineno}: text expected, got {tok}')
        return Cell(text=unquote(tok))
    if tok.startswith('"'):
        raise TableError(f'line {lineno}: number expected, got {tok}')
    if typ == 'int':
        if not re.fullmatch(r'-?\d+', tok):
            raise TableError(f'line {lineno}: integer expected, got {tok}')
        return Cell(number=int(tok))
    m = re.fullmatch(r'(-?)(\d+)(?:\.(\d{1,4}))?', tok)
    if not m:
        raise TableError(f'line {lineno}: decimal expected, got {tok}')
    frac = (m.group(3) or '').ljust(4, '0')
    raw = int(m.group(2)) * 10000 + int(frac)
    return Cell(number=-raw if m.group(1) else raw)


def parse_op(enum, toks, lineno):
    if len(toks) < 2:
        raise TableError(f'line {lineno}: op needs a name and a kind')
    name = toks[0][1]
    kind = toks[1][1]
    op = Op(name=name, kind=kind, line=lineno)
    rest = toks[2:]
    positional = [unquote(v) for k, v in rest if k is None]
    options = {k: unquote(v) for k, v in rest if k is not None}
    if kind == 'write':
        op.column = positional[0]
        op.guard = options.pop('guard', '')
        if 'guardmsg' in options:
            op.guard = 'msg'
            op.guard_msg = options.pop('guardmsg')
    elif kind == 'read':
        col = positional[0]
        if col.startswith('only-'):
            op.only = col[len('only-'):]
            if op.only not in ('text', 'int', 'currency'):
                raise TableError(f'line {lineno}: unknown read type {col}')
        else:
            op.column = col
        op.nocase = 'nocase' in positional[1:]
        op.empty = options.pop('empty', '')
        op.other = options.pop('other', '')
        op.msg = options.pop('msg', '')
        op.prefix = options.pop('prefix', '')
    elif kind == 'list':
        op.list_cols = (positional[0], positional[1])
    elif kind == 'map':
        op.target = positional[0]
        op.default = options.pop('default', '')
        if 'guardmsg' in options:
            op.guard = 'msg'
            op.guard_msg = options.pop('guardmsg')
    elif kind == 'hand':
        op.result, op.params = positional[0], positional[1]
    else:
        raise TableError(f'line {lineno}: unknown op kind {kind}')
    if options:
        raise TableError(f'line {lineno}: unknown options {sorted(options)}')
    return op


def load(path):
    enums, pairs = [], []
    cur = None
    last_op = None
    with open(path, encoding='utf-8') as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.rstrip('\n')
            stripped = line.strip()
            if not stripped:
                continue
            if stripped.startswith('#'):
                if cur is not None and line.startswith('  '):
                    cur.comments.append(stripped[1:].strip())
                continue
            toks = tokens(stripped, lineno)
            word = toks[0][1]
            if word == 'enum':
                cur = Enum(name=toks[1][1], line=lineno)
                enums.append(cur)
                last_op = None
            elif word == 'pairs':
                cur = Pairs(name=toks[1][1])
                pairs.append(cur)
            elif word == 'pair' and isinstance(cur, Pairs):
                cur.pairs.append((unquote(toks[1][1]), unquote(toks[2][1])))
            elif word == 'cols':
                for _, t in toks[1:]:
                    n, _, ty = t.partition(':')
                    if ty not in TYPES:
                        raise TableError(f'line {lineno}: column {t} needs :s, :i or :c')
                    cur.cols.append((n, TYPES[ty]))
            elif word == 'val':
                cells = [v for _, v in toks[2:]]
                if len(cells) != len(cur.cols):
                    raise TableError(f'line {lineno}: {len(cells)} forms for {len(cur.cols)} columns')
                cur.values.append((toks[1][1], [parse_cell(c, t, lineno) for c, (_, t) in zip(cells, cur.cols)]))
            elif word == 'op':
                last_op = parse_op(cur, toks[1:], lineno)
                cur.ops.append(last_op)
            elif word == 'reads':
                if last_op is None or last_op.kind != 'read':
                    raise TableError(f'line {lineno}: reads outside a read op')
                typ = last_op.only or cur.col_type(last_op.column)
                last_op.reads.append((parse_cell(toks[1][1], typ, lineno), toks[2][1]))
            elif word == 'to':
                if last_op is None or last_op.kind != 'map':
                    raise TableError(f'line {lineno}: to outside a map op')
                last_op.mapping.append((toks[1][1], toks[2][1]))
            else:
                raise TableError(f'line {lineno}: unknown line {word}')
    check(enums)
    return enums, pairs


def check(enums):
    by_name = {}
    op_names = set()
    for e in enums:
        if e.name in by_name:
            raise TableError(f'{e.name} twice')
        by_name[e.name] = e
        names = e.value_names()
        if len(set(names)) != len(names):
            raise TableError(f'{e.name}: a value name twice')
        if not names:
            raise TableError(f'{e.name}: no values')
    for e in enums:
        names = set(e.value_names())

        def need(v, what, enum=e, allowed=('error',)):
            if v not in allowed and v not in {n for n, _ in enum.values}:
                raise TableError(f'{enum.name}: {what} {v!r} is no value')

        for op in e.ops:
            if op.name in op_names:
                raise TableError(f'{e.name}: operation {op.name} twice')
            op_names.add(op.name)
            if op.kind == 'write':
                idx = e.col_index(op.column)
                if op.guard not in ('', 'O', 'I', 'msg'):
                    raise TableError(f'{op.name}: guard {op.guard}')
                if any(c[idx].missing for _, c in e.values) and not op.guard:
                    raise TableError(f'{op.name}: values without a code need a guard')
            elif op.kind == 'read':
                typ = op.only or e.col_type(op.column)
                if not op.other:
                    raise TableError(f'{op.name}: other= missing')
                need(op.other, 'other')
                if typ == 'text':
                    if not op.empty:
                        raise TableError(f'{op.name}: empty= missing')
                    need(op.empty, 'empty')
                elif op.empty:
                    raise TableError(f'{op.name}: empty= on a number')
                if typ == 'currency' and 'error' in (op.other, op.empty):
                    raise TableError(f'{op.name}: no error message for a currency')
                if op.msg and op.prefix:
                    raise TableError(f'{op.name}: msg and prefix')
                for _, v in op.reads:
                    need(v, 'reads')
                if op.only and not op.reads:
                    raise TableError(f'{op.name}: only- without reads')
            elif op.kind == 'list':
                for c in op.list_cols:
                    e.col_index(c)
            elif op.kind == 'map':
                if op.target not in by_name:
                    raise TableError(f'{op.name}: no enumeration {op.target}')
                t = by_name[op.target]
                seen = set()
                for a, b in op.mapping:
                    need(a, 'map from')
                    need(b, 'map to', enum=t, allowed=())
                    if a in seen:
                        raise TableError(f'{op.name}: {a} mapped twice')
                    seen.add(a)
                if op.default:
                    if op.guard_msg:
                        raise TableError(f'{op.name}: default and guardmsg')
                    need(op.default, 'default', enum=t, allowed=())
                elif seen != names:
                    raise TableError(f'{op.name}: not every value mapped and no default')
