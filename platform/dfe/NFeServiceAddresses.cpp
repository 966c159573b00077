/*
 * Turns semicolon-separated lines into a map keyed by state, model, environment, emission form and
 * service, and finds an address in it by trying less specific keys in turn. FromFile and Padrao
 * both end in FromText, so a user's file and the built-in text obey the same line rules. DoArquivo
 * hands out either the built-in table or a file table kept in a process-wide cache behind a mutex.
 * The tables are const once handed out, so Endereco only reads.
 */
#include "platform/dfe/NFeServiceAddresses.h"

#include "platform/dfe/DFeError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace {

constexpr std::array<std::pair<const char*, int>, 27> CodigosUF{{
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
    {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
    {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
}};

// Indexed by the numeric value of TNFeServico, so the order must follow the enum. The same strings
// are the fifth field of an address line.
constexpr std::array<const char*, 8> NomesServico{"NFeStatusServico",     "NFeAutorizacao",  "NFeRetAutorizacao",
                                                  "NFeConsultaProtocolo", "NFeInutilizacao", "NFeRecepcaoEvento",
                                                  "QRCodeNFCe",           "ConsultaNFCe"};

int Ambiente(TDFeEnvironment a) {
    return a == TDFeEnvironment::Production ? 1 : 2;
}

} // namespace

std::string NFeServicoNome(TNFeServico pServico) {
    return NomesServico.at(static_cast<size_t>(pServico));
}

int UFParaCodigo(const std::string& pUF) {
    const std::string uf = UpperCase(Trim(pUF));
    for (const auto& [sigla, codigo] : CodigosUF)
        if (uf == sigla)
            return codigo;
    return 0;
}

std::string CodigoParaUF(int pCodigo) {
    for (const auto& [sigla, codigo] : CodigosUF)
        if (codigo == pCodigo)
            return sigla;
    return {};
}

TNFeServiceAddresses TNFeServiceAddresses::FromText(const std::string& pTexto, const std::string& pOrigem) {
    TNFeServiceAddresses r;
    r.FOrigem = pOrigem;
    std::istringstream in(pTexto);
    std::string linha;
    int numero = 0;
    while (std::getline(in, linha)) {
        // Counted before blank and comment lines are skipped, so the number in the error is the
        // line's real position in the source.
        ++numero;
        linha = Trim(linha);
        if (linha.empty() || linha[0] == '#')
            continue;
        std::vector<std::string> campos;
        size_t inicio = 0;
        // Cuts at the first five semicolons only, so the address may itself contain semicolons. A
        // line with four separators ends up with five fields and is refused below.
        for (int i = 0; i < 5; ++i) {
            const size_t p = linha.find(';', inicio);
            if (p == std::string::npos)
                break;
            campos.push_back(Trim(linha.substr(inicio, p - inicio)));
            inicio = p + 1;
        }
        campos.push_back(Trim(linha.substr(inicio)));
        int modelo = 0, ambiente = 0, emissao = 0;
        if (campos.size() != 6 || !TryStrToInt(campos[1], modelo) || !TryStrToInt(campos[2], ambiente) ||
            !TryStrToInt(campos[3], emissao) || campos[4].empty() || campos[5].empty())
            throw EDFeError("Linha " + std::to_string(numero) + " inválida no arquivo de serviços " + pOrigem + ".");
        // A later line with the same key replaces an earlier one. Only the state is upper-cased:
        // the service name has to match NomesServico exactly to be found.
        r.FEnderecos[{UpperCase(campos[0]), modelo, ambiente, emissao, campos[4]}] = campos[5];
    }
    return r;
}

TNFeServiceAddresses TNFeServiceAddresses::FromFile(const std::string& pArquivo) {
    std::string texto;
    try {
        // Only the reading is inside the try, so a malformed line keeps the message of FromText
        // with its line number.
        texto = ReadFileBytes(pArquivo);
    } catch (const std::exception& e) {
        throw EDFeError("Não foi possível ler o arquivo de serviços " + pArquivo + ": " + e.what());
    }
    return FromText(texto, pArquivo);
}

const TNFeServiceAddresses& TNFeServiceAddresses::Padrao() {
    static const TNFeServiceAddresses padrao = FromText(NFeServicosEmbutidos(), "NFeServicos.txt");
    return padrao;
}

std::shared_ptr<const TNFeServiceAddresses> TNFeServiceAddresses::DoArquivo(const std::string& pArquivo) {
    // The aliasing constructor gives a pointer that owns nothing, so releasing it never deletes
    // the static table.
    if (Trim(pArquivo).empty())
        return std::shared_ptr<const TNFeServiceAddresses>(std::shared_ptr<void>(), &Padrao());
    struct TLido {
        std::filesystem::file_time_type Modificado;
        std::uintmax_t Tamanho = 0;
        std::shared_ptr<const TNFeServiceAddresses> Enderecos;
    };
    static std::mutex mutex;
    static std::map<std::string, TLido> lidos;
    std::error_code ec, ecTamanho;
    // The error_code overloads do not throw. If either call fails the cache is bypassed, and
    // FromFile reports the problem. Time and size are taken before the read, so a file changed in
    // between is stored under its old stamp and read again next time.
    const auto modificado = std::filesystem::last_write_time(pArquivo, ec);
    const std::uintmax_t tamanho = std::filesystem::file_size(pArquivo, ecTamanho);
    const bool conhecido = !ec && !ecTamanho;
    // Held during the read as well, so threads asking for the same file wait for one read instead
    // of repeating it.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = lidos.find(pArquivo);
        conhecido && it != lidos.end() && it->second.Modificado == modificado && it->second.Tamanho == tamanho)
        return it->second.Enderecos;
    // A changed file produces a new table; callers still holding the previous pointer keep a valid
    // one.
    auto enderecos = std::make_shared<const TNFeServiceAddresses>(FromFile(pArquivo));
    if (conhecido)
        lidos[pArquivo] = {modificado, tamanho, enderecos};
    return enderecos;
}

std::string TNFeServiceAddresses::Endereco(const std::string& pUF, int pModelo, TDFeEnvironment pAmbiente, int pTpEmis,
                                           TNFeServico pServico) const {
    const std::string uf = UpperCase(Trim(pUF));
    const std::string servico = NFeServicoNome(pServico);
    for (const int emissao : {pTpEmis, 1})
        for (const std::string& estado : {uf, std::string("*")}) {
            auto i = FEnderecos.find({estado, pModelo, Ambiente(pAmbiente), emissao, servico});
            if (i != FEnderecos.end())
                return i->second;
        }
    throw EDFeError("Endereço do serviço " + servico + " não encontrado para a UF " + (uf.empty() ? "(vazia)" : uf) +
                    ", modelo " + std::to_string(pModelo) + ", ambiente " + std::to_string(Ambiente(pAmbiente)) +
                    ", emissão " + std::to_string(pTpEmis) + " (" + FOrigem + ").");
}
