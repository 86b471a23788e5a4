#!/usr/bin/env python3
"""Checks that the sales module's folders depend one way: a file may include a file of its own
folder or of a folder in a lower layer, never one of a higher layer or of another folder of its
own layer. A lower screen that needs something of a higher one declares a small interface in
its own folder, and the higher one implements it. Exit status 1 names each include that breaks
the order. The plug-ins outside the module (stock/, libs/) include its public header only."""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SALES = os.path.join(ROOT, "sales")

# Lowest first. Folders of one layer know nothing of each other.
LAYERS = [
    ["rules"],                       # pure rules and the outside services the screens call
    ["credit", "release", "prints"],  # dialogs: credit requests, price release and cuts, prints
    ["items"],                       # the item editor and its dialogs
    ["editor"],                      # the order editor
    ["list"],                        # the order list and its dialogs
    ["loadlists"],                   # the load-list builders the list opens
]
LAYER = {folder: n for n, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"sales/([^/"]+)/[^"]+"', re.M)
PUBLIC = "sales/Vendas.h"
OUTSIDE = ["stock", "libs"]
ANY_SALES = re.compile(r'^\s*#\s*include\s+"(sales/[^"]+)"', re.M)


def main():
    broken = []
    for dirpath, _, files in os.walk(SALES):
        rel = os.path.relpath(dirpath, SALES)
        folder = rel.split(os.sep)[0]
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, f)
            if folder == ".":
                continue  # the module's public header sits above every layer
            if folder not in LAYER:
                broken.append(f"sales/{rel}/{f}: folder '{folder}' has no layer in {__file__}")
                continue
            text = open(path, encoding="utf-8").read()
            for m in INCLUDE.finditer(text):
                target = m.group(1)
                if target == folder:
                    continue
                if target not in LAYER:
                    broken.append(f"sales/{rel}/{f}: includes unknown folder sales/{target}")
                elif LAYER[target] >= LAYER[folder]:
                    broken.append(f"sales/{rel}/{f}: includes sales/{target} (layer {LAYER[target]}) "
                                  f"from sales/{folder} (layer {LAYER[folder]})")
    for top in OUTSIDE:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, f)
                for m in ANY_SALES.finditer(open(path, encoding="utf-8").read()):
                    if m.group(1) != PUBLIC:
                        broken.append(f"{os.path.relpath(path, ROOT)}: includes {m.group(1)}, not {PUBLIC}")
    for b in broken:
        print(b)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
