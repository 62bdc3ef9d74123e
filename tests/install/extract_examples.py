"""Writes the C and C++ examples of the documentation out as files to
compile: every fenced ```c or ```cpp block that uses the helper (names
zembra_ or zembra::). A block with a main function is written as it
stands; any other block is a run of statements, wrapped into a main with
its #include lines above it.

    extract_examples.py OUT_DIR FILE.md...
"""

import pathlib
import re
import sys

FENCE = re.compile(r"^```(c|cpp)\n(.*?)^```", re.MULTILINE | re.DOTALL)
WRAP = {
    "c": ("#include <stdio.h>\n", "int main(void) {\n", "    return 0;\n}\n"),
    "cpp": ("#include <cstdio>\n", "int main() {\n", "    return 0;\n}\n"),
}


def program(language, block):
    if re.search(r"\bint main\(", block):
        return block
    includes = [line for line in block.splitlines() if line.startswith("#include")]
    body = [line for line in block.splitlines() if not line.startswith("#include")]
    head, opening, closing = WRAP[language]
    return head + "\n".join(includes) + "\n\n" + opening + "\n".join("    " + line for line in body) + "\n" + closing


def main(out_dir, *documents):
    out = pathlib.Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    count = 0
    for document in map(pathlib.Path, documents):
        for number, match in enumerate(FENCE.finditer(document.read_text(encoding="utf-8")), 1):
            language, block = match.groups()
            if "zembra_" not in block and "zembra::" not in block:
                continue
            name = f"{document.stem}-{number}.{language}"
            (out / name).write_text(program(language, block), encoding="utf-8")
            count += 1
    if count == 0:
        sys.exit("extract_examples: no C or C++ example found")
    print(f"extract_examples: {count} examples")


if __name__ == "__main__":
    main(*sys.argv[1:])
