#!/usr/bin/env python3
"""Disassembles programs and libraries (objdump -d) and fails on any
instruction that a plain x86-64 processor may lack:

  - VEX- or EVEX-encoded instructions (AVX, AVX2, FMA, AVX-512: first
    opcode byte C4, C5 or 62 after the legacy prefixes) and any ymm, zmm or
    mask-register operand;
  - BMI1, BMI2, LZCNT, POPCNT, MOVBE, ADX, RDRAND/RDSEED;
  - SSE3, SSSE3, SSE4.1, SSE4.2, AES, PCLMUL and SHA instructions.

TZCNT is allowed, in its only encoding F3 [REX] 0F BC: that is REP BSF to a
processor without BMI1, which runs it as BSF, and GCC emits it for
__builtin_ctz whose argument is never zero (where both give the same
answer). LZCNT (F3 0F BD, REP BSR to such a processor) gives another
answer there and is refused. XGETBV is allowed: the host helper runs it only
after CPUID has reported OSXSAVE. RDRAND and RDSEED are allowed only inside
libstdc++'s std::random_device back ends, which the Windows programs link in
statically and which it calls only after CPUID has reported them.

    check_instructions.py OBJDUMP [--expect-found] FILE...

With --expect-found the check passes only if it finds such instructions in
every FILE (a check of the check, on the AVX2 library).
"""
import re
import subprocess
import sys

LEGACY_PREFIXES = {"f0", "f2", "f3", "2e", "36", "3e", "26", "64", "65", "66", "67"}
VECTOR_REGISTER = re.compile(r"%(ymm|zmm)\d+|%k[0-7]\b")
FORBIDDEN = re.compile(
    r"(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx"  # BMI1, BMI2
    r"|lzcnt|popcnt|movbe|adcx|adox"
    r"|addsub(pd|ps)|h(add|sub)(pd|ps)|lddqu|movddup|movs[hl]dup|fisttp\w*"  # SSE3
    r"|pabs[bwd]|palignr|ph(add|sub)(w|d|sw)|pmaddubsw|pmulhrsw|pshufb|psign[bwd]"  # SSSE3
    r"|blendv?(pd|ps)|dpp[ds]|extractps|insertps|movntdqa|mpsadbw|packusdw|pblend(vb|w)"  # SSE4.1
    r"|pcmpeqq|pextr[bdq]|pinsr[bdq]|pmax(sb|sd|ud|uw)|pmin(sb|sd|ud|uw)|phminposuw"
    r"|pmov[sz]x\w*|pmuldq|pmulld|ptest|round(pd|ps|sd|ss)"
    r"|pcmpgtq|pcmp[ei]str[im]|crc32\w*"  # SSE4.2
    r"|aes\w*|pclmul\w*|sha1\w*|sha256\w*)"
)
TZCNT_ENCODING = re.compile(r"^(66 )?f3 (4[0-9a-f] )?0f bc\b")
RANDOM_DEVICE = re.compile(r"(\.text\$)?_ZNSt12_GLOBAL__N_1\d+__x86_rd(rand|seed|seed_rdrand)EPv")
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\t([0-9a-f]{2}(?: [0-9a-f]{2})*)\s*\t(\S+)\s*(.*)$")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")


def opcode_start(raw):
    """The first byte after the legacy prefixes."""
    for byte in raw.split():
        if byte not in LEGACY_PREFIXES:
            return byte
    return ""


def offences(objdump, path):
    out = subprocess.run([objdump, "-d", "-w", path], capture_output=True, text=True, check=True).stdout
    found = []
    function = "?"
    for line in out.splitlines():
        m = FUNCTION.match(line)
        if m:
            function = m.group(1)
            continue
        m = INSTRUCTION.match(line)
        if not m:
            continue
        raw, mnemonic, operands = m.groups()
        # objdump writes some prefixes as words of their own ("rep stos").
        words = [w for w in [mnemonic] + operands.split() if not w.startswith(("%", "$", "(", "0x", "-"))]
        why = None
        if opcode_start(raw) in ("c4", "c5", "62"):
            why = "VEX/EVEX encoding"
        elif VECTOR_REGISTER.search(operands):
            why = "ymm/zmm/mask register"
        elif mnemonic == "tzcnt":
            if not TZCNT_ENCODING.match(raw):
                why = "tzcnt in an unexpected encoding"
        elif mnemonic in ("rdrand", "rdseed"):
            if not RANDOM_DEVICE.fullmatch(function):
                why = "not in plain x86-64"
        elif any(FORBIDDEN.fullmatch(w.rstrip(",")) for w in words[:2]):
            why = "not in plain x86-64"
        if why:
            found.append(f"{path}: <{function}> {line.strip()}  ({why})")
    return found


def main():
    objdump, *args = sys.argv[1:]
    expect_found = "--expect-found" in args
    files = [a for a in args if a != "--expect-found"]
    if not files:
        sys.exit("usage: check_instructions.py OBJDUMP [--expect-found] FILE...")
    failed = False
    for path in files:
        found = offences(objdump, path)
        if expect_found:
            if not found:
                print(f"FAIL: {path}: no instruction beyond plain x86-64 found, yet some were expected")
                failed = True
            else:
                print(f"ok: {path}: {len(found)} instructions beyond plain x86-64 found, as expected")
        elif found:
            print(f"FAIL: {path}: {len(found)} instructions beyond plain x86-64, the first:")
            print("\n".join(found[:20]))
            failed = True
        else:
            print(f"ok: {path}: plain x86-64 only")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
