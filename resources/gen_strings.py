#!/usr/bin/env python3
"""Turns resources/strings.txt (UTF-8, NAME<TAB>text with C escapes) into a
C++ table of Windows-1251 texts addressed by an enum."""
import sys, re

def unescape(text, where):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c != '\\':
            out.append(c); i += 1; continue
        if i + 1 >= len(text):
            sys.exit(f"{where}: backslash at end of text")
        n = text[i + 1]
        simple = {'r': '\r', 'n': '\n', 't': '\t', '"': '"', '\\': '\\', '0': '\0'}
        if n in simple:
            out.append(simple[n]); i += 2
        elif n == 'x':
            digits = text[i + 2:i + 4]
            if not re.fullmatch(r'[0-9A-Fa-f]{2}', digits):
                sys.exit(f"{where}: \\x needs two hexadecimal digits")
            out.append(chr(int(digits, 16))); i += 4
        else:
            sys.exit(f"{where}: unknown escape \\{n}")
    return ''.join(out)

def main(src, header, source):
    names, texts, seen = [], [], set()
    with open(src, encoding='utf-8') as f:
        for no, line in enumerate(f, 1):
            line = line.rstrip('\n').rstrip('\r')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            if '\t' not in line:
                sys.exit(f"{src}:{no}: no TAB between name and text")
            name, text = line.split('\t', 1)
            if not re.fullmatch(r'[A-Za-z_][A-Za-z0-9_]*', name):
                sys.exit(f"{src}:{no}: bad name {name!r}")
            if name in seen:
                sys.exit(f"{src}:{no}: duplicate name {name}")
            seen.add(name)
            value = unescape(text, f"{src}:{no}")
            try:
                raw = value.encode('cp1251')
            except UnicodeEncodeError as e:
                sys.exit(f"{src}:{no}: not in Windows-1251: {e}")
            names.append(name); texts.append(raw)
    with open(header, 'w', encoding='ascii') as h:
        h.write("// Generated from resources/strings.txt; do not edit.\n#pragma once\n#include <string>\n\n")
        h.write("namespace kv {\n\nenum class Str : int {\n")
        for n in names:
            h.write(f"    {n},\n")
        h.write("    Count_\n};\n\n")
        h.write("// The text as Windows-1251 bytes.\nconst std::string& LoadStr(Str id);\n// The entry's name, for diagnostics.\nconst char* StrName(Str id);\n\n}  // namespace kv\n")
    with open(source, 'w', encoding='ascii') as c:
        c.write('// Generated from resources/strings.txt; do not edit.\n#include "kv_strings.h"\n\nnamespace kv {\nnamespace {\n')
        c.write("struct Entry { const char* name; const char* bytes; unsigned len; };\nconst Entry kEntries[] = {\n")
        for n, raw in zip(names, texts):
            lit = ''.join(f'\\x{b:02x}' for b in raw)
            c.write(f'    {{"{n}", "{lit}", {len(raw)}u}},\n')
        c.write("};\n}  // namespace\n\n")
        c.write("const std::string& LoadStr(Str id) {\n"
                "    static const std::string* table = [] {\n"
                "        auto* t = new std::string[sizeof(kEntries) / sizeof(kEntries[0]) + 1];\n"
                "        for (unsigned i = 0; i < sizeof(kEntries) / sizeof(kEntries[0]); ++i)\n"
                "            t[i].assign(kEntries[i].bytes, kEntries[i].len);\n"
                "        return t;\n"
                "    }();\n"
                "    static const std::string empty;\n"
                "    int i = static_cast<int>(id);\n"
                "    return (i >= 0 && i < static_cast<int>(Str::Count_)) ? table[i] : empty;\n}\n\n")
        c.write("const char* StrName(Str id) {\n"
                "    int i = static_cast<int>(id);\n"
                "    return (i >= 0 && i < static_cast<int>(Str::Count_)) ? kEntries[i].name : \"?\";\n}\n\n}  // namespace kv\n")

if __name__ == '__main__':
    main(*sys.argv[1:4])
