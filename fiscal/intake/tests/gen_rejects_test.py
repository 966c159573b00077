"""The binding generator stops on a faulty table instead of producing code."""
import os
import subprocess
import sys
import tempfile

GOOD = '''node Raiz
  1 Id attribute text
  2 Nome text text
  3 Filho element Filho —
  4 Itens list Itens —
node Filho
  1 Valor text decimal
list Itens Item Filho Qtd
'''

BAD = {
    'gap in the numbers': GOOD.replace('  2 Nome', '  5 Nome'),
    'number twice': GOOD.replace('  2 Nome', '  1 Nome'),
    'name twice': GOOD.replace('2 Nome text', '2 Id text'),
    'unknown element type': GOOD.replace('element Filho', 'element Outro'),
    'list where a node is named': GOOD.replace('list Itens —', 'list Filho —'),
    'list of a list': GOOD.replace('Item Filho Qtd', 'Item Itens Qtd'),
    'type twice': GOOD + 'node Filho\n  1 X text text\n',
    'no Read as': GOOD.replace('Nome text text', 'Nome text'),
    'name of a base operation': GOOD.replace('Nome text', 'Count text'),
    'a type inside itself': GOOD.replace('1 Valor text decimal', '1 Valor text decimal\n  2 Raiz element Raiz —'),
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
            elif os.path.exists(os.path.join(out, 'bad', 'KVUXMLTransacoes.h')):
                print(f'wrote output for: {name}')
                failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
