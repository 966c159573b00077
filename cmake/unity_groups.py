#!/usr/bin/env python3
"""Unity groups of the targets' sources, so that no group holds two files that define a file-local name alike.

Input (argv[1]): lines "target<TAB>source" (absolute paths). Output (argv[2]): a CMake file that puts each target
in the GROUP unity mode and gives its sources their UNITY_GROUP. A file whose local names meet another file's goes
to another group; a file that defines macros, has a local type of a name a header declares, or cannot be read (a
generated one) stays out of every group.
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


def header_names(root):
    """The names the headers of the tree declare at namespace scope: a file-local name alike would hide or meet
    the header's in the files after it in a group."""
    names = set()
    for folder, subfolders, files in os.walk(root):
        if folder == root:
            subfolders[:] = [f for f in subfolders if f not in ("build", "var", ".git")]
        for name in files:
            if name.endswith(".h"):
                info = local_names(os.path.join(folder, name), everything=True)
                if info:
                    names |= info[0]
    return names


def main():
    hidden = header_names(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    targets = OrderedDict()
    for line in open(sys.argv[1], encoding="utf-8"):
        line = line.rstrip("\n")
        if "\t" in line:
            target, source = line.split("\t", 1)
            targets.setdefault(target, []).append(source)
    out = []
    for target, sources in targets.items():
        groups = []  # [usings, names, files]
        for source in sources:
            if not source.endswith(".cpp"):
                continue
            info = local_names(source)
            if info is None or info[2]:
                continue
            names, usings, _ = info
            if names & hidden:
                continue
            for g in groups:
                if g[0] == usings and len(g[2]) < BATCH and not (g[1] & names):
                    g[1] |= names
                    g[2].append(source)
                    break
            else:
                groups.append([usings, set(names), [source]])
        out.append(f"set_target_properties({target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)\n")
        for k, g in enumerate(groups):
            if len(g[2]) < 2:
                continue
            files = "\n    ".join(g[2])
            out.append(f"set_source_files_properties(\n    {files}\n    TARGET_DIRECTORY {target} "
                       f"PROPERTIES UNITY_GROUP {target}_{k})\n")
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.writelines(out)


if __name__ == "__main__":
    main()
