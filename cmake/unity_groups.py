#!/usr/bin/env python3
"""Unity groups of the targets' sources, so that no group holds two files that define a file-local name alike.

Input (argv[1]): lines "target<TAB>source" (absolute paths). Output (argv[2]): a CMake file that puts each target
in the GROUP unity mode and gives its sources their UNITY_GROUP. A file whose local names meet another file's goes
to another group, and so does a file with a local name that a header another file of the group includes declares
(or the other way round); a file that defines macros, or cannot be read (a generated one), stays out of every group.
"""

import os
import re
import sys
from collections import OrderedDict

BATCH = int(sys.argv[3]) if len(sys.argv) > 3 else 8

KEYWORDS = {
    "const", "constexpr", "consteval", "constinit", "static", "inline", "extern", "thread_local", "volatile",
    "unsigned", "signed", "struct", "class", "union", "enum", "final", "typename", "template", "override",
    "noexcept", "mutable", "auto", "void", "int", "char", "bool", "double", "float", "long", "short", "operator",
    "friend", "virtual", "explicit", "public", "private", "protected", "decltype", "requires",
}

IDENT = re.compile(r"[A-Za-z_]\w*")


LITERALS = re.compile(r"//[^\n]*|/\*.*?\*/|\bR\"([^(\s]*)\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'",
                      re.S)


def strip(text):
    """The text without comments, string and character literals (kept as empty quotes)."""
    return LITERALS.sub(lambda m: " " if m.group().startswith("/") else '""', text)


def declared(statement):
    """The name a declaration at namespace scope introduces, or None."""
    s = statement.strip()
    if not s or s.startswith("#"):
        return None
    s = re.sub(r"\btemplate\s*<[^{};]*?>\s*", "", s)
    m = re.match(r"(?:enum\s+(?:class|struct)\s+|enum\s+|class\s+|struct\s+|union\s+)(\w+)", s)
    if m:
        return m.group(1)
    m = re.match(r"using\s+(\w+)\s*=", s)
    if m:
        return m.group(1)
    if s.startswith("using ") or s.startswith("namespace ") or s.startswith("static_assert"):
        return None
    if re.search(r"\boperator\b", s):
        return None
    if re.match(r"[\w:]+\s*\(", s):
        return None  # a macro's use (TEST_F, BENCHMARK): a declaration names a type first
    cut = re.split(r"\(|=|\[|\{|;|(?<!:):(?!:)", s, maxsplit=1)[0]
    names = [t for t in IDENT.findall(cut) if t not in KEYWORDS]
    return names[-1] if names else None


def local_names(path, everything=False):
    """(names defined file-locally, or with everything all names at namespace scope; using-directives; whether
    it defines macros)."""
    try:
        raw = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return None
    macros = any(
        not re.match(r"\s*#\s*define\s+\w+_H_?\s*$", line)
        for line in raw.splitlines()
        if re.match(r"\s*#\s*define\b", line)
    )
    text = strip(raw)
    text = "\n".join(line for line in text.splitlines() if not line.lstrip().startswith("#"))
    names, usings = set(), set()
    # a stack of scopes: "anon", "ns" (named namespace or extern "C") or "other" (class, function, initialiser)
    stack = []
    last = 0
    for m in re.finditer(r"[{};]", text):
        c = m.group()
        head = text[last:m.start()].strip()
        last = m.end()
        in_namespace_scope = "other" not in stack
        if c == "}":
            if stack:
                stack.pop()
            continue
        if c == "{":
            if in_namespace_scope and re.fullmatch(r"(inline\s+)?namespace", head):
                stack.append("anon")
                continue
            if in_namespace_scope and (re.fullmatch(r"(inline\s+)?namespace\s+[\w:]+", head) or head.startswith("extern")):
                stack.append("ns")
                continue
            stack.append("other")
        if not in_namespace_scope:
            continue
        u = re.match(r"using\s+namespace\s+([\w:]+)", head)
        if u:
            usings.add(u.group(1))
            continue
        name = declared(head)
        # types and aliases of a named namespace count too: two files may define one privately without meeting
        kind = re.match(r"(?:class|struct|union|enum|using)\b", head)
        if name and kind and (c == "{" or kind.group() == "using"):
            names.add(name)
        elif name and (everything or (stack and c == ";" and stack[-1] == "anon")
                     or (c == "{" and len(stack) > 1 and stack[-2] == "anon") or head.startswith("static ")):
            names.add(name)
    return names, frozenset(usings), macros


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


class Headers:
    """The names that the tree's headers a file reaches (through its includes, transitively) declare at namespace
    scope: a file-local name alike in one file of a group would hide or meet the header's in another."""

    def __init__(self, root):
        self.root = root
        self.reach = {}  # header -> names of it and of the headers it reaches

    def _resolve(self, name, folder):
        for base in (folder, self.root):
            path = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(path):
                return path
        return None

    def _includes(self, path):
        try:
            text = open(path, encoding="utf-8", errors="replace").read()
        except OSError:
            return []
        found = (self._resolve(name, os.path.dirname(path)) for name in INCLUDE.findall(text))
        return [f for f in found if f and not f.endswith(".cpp")]

    def names(self, source):
        result = set()
        for header in self._includes(source):
            result |= self._header(header)
        return result

    def _header(self, header):
        if header not in self.reach:
            self.reach[header] = set()  # guards against include cycles
            info = local_names(header, everything=True)
            names = set(info[0]) if info else set()
            for sub in self._includes(header):
                names |= self._header(sub)
            self.reach[header] = names
        return self.reach[header]


def main():
    headers = Headers(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    targets = OrderedDict()
    for line in open(sys.argv[1], encoding="utf-8"):
        line = line.rstrip("\n")
        if "\t" in line:
            target, source = line.split("\t", 1)
            targets.setdefault(target, []).append(source)
    out = []
    for target, sources in targets.items():
        groups = []  # [usings, local names, header names, files]
        for source in sources:
            if not source.endswith(".cpp"):
                continue
            info = local_names(source)
            if info is None or info[2]:
                continue
            names, usings, _ = info
            seen = headers.names(source)
            for g in groups:
                if (g[0] == usings and len(g[3]) < BATCH and not (g[1] & names) and not (g[1] & seen)
                        and not (g[2] & names)):
                    g[1] |= names
                    g[2] |= seen
                    g[3].append(source)
                    break
            else:
                groups.append([usings, set(names), set(seen), [source]])
        out.append(f"set_target_properties({target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)\n")
        for k, g in enumerate(groups):
            if len(g[3]) < 2:
                continue
            files = "\n    ".join(g[3])
            out.append(f"set_source_files_properties(\n    {files}\n    TARGET_DIRECTORY {target} "
                       f"PROPERTIES UNITY_GROUP {target}_{k})\n")
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.writelines(out)


if __name__ == "__main__":
    main()
