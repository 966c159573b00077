"""The generator stops on a table with a wrong reference instead of producing code."""
import os
import subprocess
import sys
import tempfile

GOOD = '''enum TEnumX
  cols code:s
  val xA "A"
  val xB "B"
  op XToStr write code
  op XFromStr read code empty=xA other=error
'''

BAD = {
    'unknown default': GOOD.replace('empty=xA', 'empty=xC'),
    'forms missing': GOOD.replace('val xB "B"', 'val xB'),
    'number in a text column': GOOD.replace('"B"', '7'),
    'value without a code, no guard': GOOD.replace('"B"', '-'),
    'unknown column': GOOD.replace('write code', 'write disp'),
    'operation twice': GOOD + '  op XToStr write code\n',
}


def run(gen, text, outdir):
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False, encoding='utf-8') as f:
        f.write(text)
    try:
        return subprocess.run([sys.executable, gen, f.name, outdir], capture_output=True, text=True)
    finally:
        os.unlink(f.name)


def main():
    gen = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as out:
        if run(gen, GOOD, out).returncode != 0:
            print('the good table was refused')
            failures += 1
        for name, text in BAD.items():
            r = run(gen, text, os.path.join(out, 'bad'))
            if r.returncode == 0:
                print(f'accepted: {name}')
                failures += 1
            elif os.path.exists(os.path.join(out, 'bad', 'KVUEnumeradores.h')):
                print(f'wrote output for: {name}')
                failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
