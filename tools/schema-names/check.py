#!/usr/bin/env python3
"""Lists every schema.table and alias.column that the system's SQL names, and checks that the
embedded server defines each under that very name.

The statements are the string literals of the system's sources (adjacent literals joined into
one statement). A table is named as SCHEMA.TABLE with an optional alias; a column as ALIAS.COLUMN
where the alias stands for a table of the same statement, or in an INSERT column list or an
UPDATE ... SET of a named table. Views, routines and pipelined functions count as defined; their
columns are not checked. Exit status 1 when something is named that the server lacks."""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SOURCES = ["frame", "framework", "sales", "printing", "stock", "services", "host", "libs"]
SCHEMAS = r"ORVEK(?:_VEN|_FIN|_MAT|_FIS|_PCP|_RH|_PEC|_NFE|_FRO)?"
NAME = r"[A-Z][A-Z0-9_$#]*"

# Words that may follow a table name and are no alias.
NOT_ALIAS = set("""WHERE JOIN LEFT RIGHT INNER OUTER FULL CROSS ON SET VALUES GROUP ORDER UNION MINUS
INTERSECT HAVING CONNECT START AND OR SELECT FROM INTO USING WHEN THEN ELSE END AS FOR NATURAL
RETURNING LOG PARTITION WITH MERGE UPDATE DELETE INSERT NOWAIT WAIT SKIP IS NOT NULL IN
EXCEPTION BEGIN DECLARE LOOP IF COMMIT ROLLBACK""".split())


def read_ddl():
    tables, others = {}, set()
    for dirpath, _, files in os.walk(os.path.join(ROOT, "server")):
        for f in files:
            path = os.path.join(dirpath, f)
            if not f.endswith((".sql", ".cpp", ".h")):
                continue
            text = open(path, encoding="utf-8", errors="replace").read()
            if f.endswith(".sql"):
                for m in re.finditer(r"CREATE\s+(?:GLOBAL\s+TEMPORARY\s+)?TABLE\s+(" + SCHEMAS + r"\." + NAME + r")\s*\((.*?)\n\s*\)\s*(?:ON\s+COMMIT[^;]*)?;",
                                     text, re.S | re.I):
                    cols = set()
                    for line in m.group(2).splitlines():
                        c = re.match(r"\s*(" + NAME + r")\s+[A-Z]", line.strip().upper() + " X")
                        if c and c.group(1) not in ("PRIMARY", "UNIQUE", "CONSTRAINT", "FOREIGN", "CHECK"):
                            cols.add(c.group(1))
                    tables.setdefault(m.group(1).upper(), set()).update(cols)
                for m in re.finditer(r"CREATE\s+(?:OR\s+REPLACE\s+)?(?:VIEW|SEQUENCE|SYNONYM)\s+(" + SCHEMAS + r"\." + NAME + r")", text, re.I):
                    others.add(m.group(1).upper())
                for m in re.finditer(r"ALTER\s+TABLE\s+(" + SCHEMAS + r"\." + NAME + r")\s+ADD\s+\(?\s*(" + NAME + r")", text, re.I):
                    tables.setdefault(m.group(1).upper(), set()).add(m.group(2).upper())
            # Routines, packages and pipelined functions the server registers.
            for m in re.finditer(r"\"(" + SCHEMAS + r"\." + NAME + r")(?:\." + NAME + r")?\"", text):
                others.add(m.group(1).upper())
    return tables, others


LITERAL = re.compile(r'R"(\w*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"', re.S)


def statements(text):
    """The string literals of a source, adjacent ones joined."""
    out, current, last_end = [], [], None
    for m in LITERAL.finditer(text):
        between = text[last_end:m.start()] if last_end is not None else ""
        joined = last_end is not None and re.fullmatch(r"(\s|//[^\n]*\n)*", between)
        if not joined and current:
            out.append(" ".join(current))
            current = []
        current.append(m.group(2) if m.group(2) is not None else re.sub(r"\\.", " ", m.group(3)))
        last_end = m.end()
    if current:
        out.append(" ".join(current))
    return out


def check(tables, others):
    findings = []
    known = set(tables) | others
    for top in SOURCES:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            if "generated" in dirpath:
                continue
            for f in sorted(files):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, ROOT)
                for sql in statements(open(path, encoding="utf-8", errors="replace").read()):
                    s = re.sub(r"--[^\n]*", " ", sql).upper()
                    s = re.sub(r"/\*.*?\*/", " ", s, flags=re.S)
                    s = re.sub(r"'(?:[^']|'')*'", "''", s)
                    s = re.sub(r"@\w+@", " ", s)  # a column list the code fills in
                    aliases = {}
                    for m in re.finditer(r"(?<![\w.])(" + SCHEMAS + r")\.(" + NAME + r")(?:\.(" + NAME + r"))?(?:\s+(?:AS\s+)?(" + NAME + r"))?", s):
                        table = m.group(1) + "." + m.group(2)
                        if m.group(3):  # package.routine or schema.table.column
                            if table in tables and m.group(3) not in tables[table]:
                                findings.append(f"{rel}: {table}.{m.group(3)}")
                            continue
                        if table not in known:
                            findings.append(f"{rel}: {table}")
                            continue
                        alias = m.group(4)
                        if table in tables:
                            aliases.setdefault(table, set()).add(table.split(".")[1])
                            if alias and alias not in NOT_ALIAS:
                                aliases.setdefault(alias, set()).add(table)
                    resolved = {a: {t for t in ts if t in tables} for a, ts in aliases.items() if a not in tables}
                    for m in re.finditer(r"(?<![\w.:])(" + NAME + r")\.(" + NAME + r")(?![\w.(])", s):
                        owners = resolved.get(m.group(1))
                        if not owners:
                            continue
                        if not any(m.group(2) in tables[t] for t in owners):
                            findings.append(f"{rel}: {'/'.join(sorted(owners))}.{m.group(2)} (as {m.group(1)}.{m.group(2)})")
                    # INSERT INTO T (cols) and UPDATE T SET col = ...
                    for m in re.finditer(r"INSERT\s+INTO\s+(" + SCHEMAS + r"\." + NAME + r")\s*\(([^)]*)\)", s):
                        t = m.group(1)
                        for c in re.findall(NAME, m.group(2)):
                            if t in tables and c not in tables[t]:
                                findings.append(f"{rel}: {t}.{c} (inserted)")
                    for m in re.finditer(r"UPDATE\s+(" + SCHEMAS + r"\." + NAME + r")(?:\s+(" + NAME + r"))?\s+SET\s+(.*?)(?:\sWHERE\s|;|$)", s, re.S):
                        t = m.group(1)
                        if t not in tables:
                            continue
                        for c in re.findall(r"(?:^|,)\s*(?:" + NAME + r"\.)?(" + NAME + r")\s*=", m.group(3)):
                            if c not in tables[t]:
                                findings.append(f"{rel}: {t}.{c} (updated)")
    return sorted(set(findings))


def main():
    tables, others = read_ddl()
    findings = check(tables, others)
    for f in findings:
        print(f)
    print(f"{len(tables)} tables known; {len(findings)} names the server lacks", file=sys.stderr)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
