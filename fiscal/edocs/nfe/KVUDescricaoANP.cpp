/*
 * Turns an ANP product code into its description, from a table cached for the whole process.
 * DescricaoANP reads the configured path on each call and, under one lock, rebuilds the table only
 * when there is none yet or the path has changed. Carrega takes the built-in text first and the
 * configured file second, so the file's lines win.
 */
#include "fiscal/edocs/nfe/KVUDescricaoANP.h"

#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"

#include <memory>
#include <mutex>
#include <sstream>

void TTabelaANP::Carrega(const std::string& pTexto, const std::string& pOrigem) {
    std::istringstream in(pTexto);
    std::string linha;
    int numero = 0;
    while (std::getline(in, linha)) {
        ++numero;
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        const std::string limpa = Trim(linha);
        if (limpa.empty() || limpa[0] == '#')
            continue;
        const size_t sep = limpa.find(';');
        const std::string codigo = sep == std::string::npos ? limpa : Trim(limpa.substr(0, sep));
        int valor = 0;
        // The length and digit tests come before the conversion, so signs and inner blanks are
        // already refused. The lower bound refuses a leading zero, as in "012345678", which would
        // lose a digit as an int.
        if (sep == std::string::npos || codigo.size() != 9 ||
            codigo.find_first_not_of("0123456789") != std::string::npos || !TryStrToInt(codigo, valor) ||
            valor < 100000000)
            throw Exception("Linha " + std::to_string(numero) + " inválida na tabela ANP \"" + pOrigem +
                            "\": esperado \"código;descrição\" com código de 9 dígitos.");
        FDescricoes[valor] = Trim(limpa.substr(sep + 1));
    }
}

std::string TTabelaANP::Descricao(int pCodigo) const {
    auto it = FDescricoes.find(pCodigo);
    return it == FDescricoes.end() ? std::string() : it->second;
}

namespace {

struct TTabelas {
    std::mutex Trava;
    std::string Arquivo;
    std::unique_ptr<TTabelaANP> Tabela;
};

TTabelas& Tabelas() {
    static TTabelas t;
    return t;
}

} // namespace

std::string DescricaoANP(int pCodigo) {
    if (pCodigo <= 0)
        return "";
    const std::string arquivo = Trim(TConfiguracaoFiscora::Atual()->Texto("NFe", "ArquivoANP", ""));
    TTabelas& t = Tabelas();
    std::lock_guard<std::mutex> trava(t.Trava);
    if (!t.Tabela || t.Arquivo != arquivo) {
        auto tabela = std::make_unique<TTabelaANP>();
        tabela->Carrega(TabelaANPEmbutida(), "fiscal/edocs/nfe/data/anp.txt");
        if (!arquivo.empty()) {
            std::string texto;
            try {
                texto = ReadFileBytes(arquivo);
            } catch (const Exception& e) {
                throw Exception("Não foi possível ler a tabela ANP \"" + arquivo + "\": " + e.Message());
            }
            tabela->Carrega(texto, arquivo);
        }
        // Stored only after both loads succeed: if one raises, the earlier table and path stay and
        // the next call tries again.
        t.Tabela = std::move(tabela);
        t.Arquivo = arquivo;
    }
    return t.Tabela->Descricao(pCodigo);
}
