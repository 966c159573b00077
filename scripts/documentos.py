"""The file list of scripts/document-files, read by check-layers and check-style."""
import glob
import os

LISTA = os.path.join("scripts", "document-files")


def arquivos(raiz):
    """(sorted relative paths, lines that name no file) of the list under raiz."""
    caminho = os.path.join(raiz, LISTA)
    if not os.path.exists(caminho):
        return [], []
    achados, vazios = set(), []
    with open(caminho, encoding="utf-8") as f:
        for linha in f:
            padrao = linha.split("#", 1)[0].strip()
            if not padrao:
                continue
            nomes = [os.path.relpath(n, raiz) for n in glob.glob(os.path.join(raiz, padrao)) if os.path.isfile(n)]
            if not nomes:
                vazios.append(padrao)
            achados.update(n.replace(os.sep, "/") for n in nomes)
    return sorted(achados), vazios
