/*
 * Lists the sub-folders or files that match a pattern, and centres text. Both listings share
 * Procura, which splits the pattern into folder and mask and passes each matching entry to a
 * callback that filters it into the caller's list.
 */
#include "sales/shell/RotinasPastas.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Walks the folder of the pattern; pAceita decides on each entry, whose name matches the pattern's mask.
template <class F> bool Procura(const std::string& pPadrao, F pAceita) {
    const std::string pasta = ExtractFileDir(pPadrao);
    std::string mascara = ExtractFileName(pPadrao);
    // As a plain mask "*.*" would ask for a dot in the name; "*" also takes names without one.
    if (mascara == "*.*")
        mascara = "*";
    std::error_code erro;
    fs::directory_iterator it(pasta.empty() ? "." : pasta, erro);
    if (erro)
        return false;
    bool achou = false;
    for (const fs::directory_entry& entrada : it) {
        const std::string nome = entrada.path().filename().string();
        if (!MatchesMask(nome, mascara))
            continue;
        // Set on a mask match even if pAceita then rejects the entry, so the caller's whole list,
        // earlier contents included, may be sorted with nothing added.
        achou = true;
        pAceita(entrada, nome);
    }
    return achou;
}

} // namespace

std::string CentralizaTexto(const std::string& pTexto, int pCodigo, int pLargura) {
    const std::string t = Trim(pTexto);
    const char32_t c = static_cast<char32_t>(pCodigo);
    // "abc" in 8 gets (8 - 3) / 2 = 2 on the left, then 8 - 5 = 3 on the right.
    const std::string s = StringOfChar(c, (pLargura - Length(t)) / 2) + t;
    return s + StringOfChar(c, pLargura - Length(s));
}

void ListaSubpastas(const std::string& pPadrao, TStringList& pLista) {
    const bool achou = Procura(pPadrao, [&](const fs::directory_entry& e, const std::string& nome) {
        std::error_code erro;
        if (e.is_directory(erro) && nome != "." && nome != "..")
            pLista.Add(nome);
    });
    if (achou)
        pLista.Sort();
}

void ListaArquivos(const std::string& pPadrao, TStringList& pLista) {
    const bool achou = Procura(pPadrao, [&](const fs::directory_entry& e, const std::string& nome) {
        std::error_code erro;
        if (!e.is_directory(erro) && nome[0] != '.')
            pLista.Add(nome);
    });
    if (achou)
        pLista.Sort();
}
