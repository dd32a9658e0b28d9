#!/usr/bin/env python3
"""Usage: scripts/check-layers.py [ROOT]

Fails when a file of src/ includes a header of a folder above its own. The rule is the README's
list of layers (the fenced block marked `layers`): each line names a folder of src/ and the folders
it builds on; a folder may include its own headers, those of the folders it names and, in turn,
of theirs. Every folder of src/ must be on the list. ROOT is the repository (the script's parent
folder by default).
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_]+)/[^">]+[">]')


def read_layers(readme):
    """The README's block of layers, as {folder: [folders it builds on]}."""
    layers, inside = {}, False
    for number, line in enumerate(readme.read_text(encoding="utf-8").splitlines(), 1):
        if line.strip() == "```layers":
            inside = True
        elif inside and line.strip().startswith("```"):
            return layers
        elif inside and line.strip():
            folder, *below = line.split()
            if folder in layers:
                sys.exit(f"check-layers: {readme}:{number}: {folder} is listed twice")
            layers[folder] = below
    sys.exit(f"check-layers: {readme} has no closed block of layers (```layers)")


def reachable(layers):
    """Every folder each folder may include: the ones it names and theirs, transitively."""
    seen = {}

    def visit(folder, path):
        if folder in seen:
            return seen[folder]
        if folder in path:
            sys.exit("check-layers: the layers go round: " + " -> ".join(path + [folder]))
        allowed = {folder}
        for below in layers.get(folder, []):
            if below not in layers:
                sys.exit(f"check-layers: {folder} builds on {below}, which is not listed")
            allowed |= visit(below, path + [folder])
        seen[folder] = allowed
        return allowed

    for folder in layers:
        visit(folder, [])
    return seen


def main():
    if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    layers = read_layers(root / "README.md")
    allowed = reachable(layers)
    src = root / "src"
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    faults = [f"src/{f}/ is not in the README's layers" for f in folders if f not in layers]
    for folder in folders:
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) not in folders:
                    continue  # a library's own header (<QImage>, <opencv2/...>) or a local one
                if match.group(1) not in allowed.get(folder, {folder}):
                    faults.append(f"{path.relative_to(root)}:{number}: {folder} includes "
                                  f"{match.group(1)}/, a layer above it")
    for fault in faults:
        print("check-layers: " + fault, file=sys.stderr)
    if faults:
        return 1
    print(f"check-layers: {len(folders)} folders keep their layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
