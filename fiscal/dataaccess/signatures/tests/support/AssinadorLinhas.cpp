/*
 * Produces signatures and sample rows for the signature tests. TLinhaTeste holds one value per
 * signed field, turns them into the row text, and passes that text to AssinaTexto, which signs it
 * in the database's form or the library's. Both forms depend on the development settings:
 * UsaChavesDesenvolvimento loads them for the library and must run first, while the salt and key
 * used directly here are read from the same file.
 */
#include "fiscal/dataaccess/signatures/tests/support/AssinadorLinhas.h"

#include "platform/crypto/Md5.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "signing/SigningProfile.h"
#include "signing/SigningSession.h"
#include "signing/SigningSettings.h"
#include "signing/TextSignature.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace korvel::test {

// The variable is set for the whole process, and Reload must come after it for the new path to be
// read.
void UsaChavesDesenvolvimento() {
    ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
    TSigningSettings::Reload();
}

namespace {

std::string ValorDesenvolvimento(const std::string& pNome) {
    std::ifstream in(KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys");
    std::string linha;
    // The "=" is part of the prefix, so asking for CHAVE0 does not match a longer name such as
    // CHAVE01. The first match wins, and the rest of the line is returned as it stands.
    while (std::getline(in, linha))
        if (linha.rfind(pNome + "=", 0) == 0)
            return linha.substr(pNome.size() + 1);
    throw std::runtime_error(pNome + " missing from the development signing settings");
}

} // namespace

std::string SaltDesenvolvimento() {
    return ValorDesenvolvimento("SALT_PLSQL");
}

std::string ChaveDesenvolvimento() {
    return ValorDesenvolvimento("CHAVE0");
}

// The database form hashes Windows-1252 bytes, so "ã" counts as one byte, not the two of UTF-8.
// The library form receives the UTF-8 text unchanged.
std::string AssinaTexto(const std::string& pTexto, TFormaGuardada pForma) {
    if (pForma == TFormaGuardada::Banco)
        return Md5Hex(Utf8ToWin1252(pTexto) + SaltDesenvolvimento());
    return CalculaAssinaturaTexto(pTexto);
}

std::string AssinaAcesso(const TAcessoAssinatura& pAcesso, TFormaGuardada pForma) {
    // CodEmp must be numeric. Leading zeros are lost: "001" enters both the hash and the end of
    // the text as 1.
    const int codemp = StrToInt(pAcesso.CodEmp);
    return AssinaTexto("KV_UID" + TextoAcesso(pAcesso) + HashConexao(pAcesso.CodUid, codemp, PerfilFiscora()) +
                           std::to_string(codemp),
                       pForma);
}

TAcessoAssinatura AcessoExemplo(int pCodUid, const std::string& pCodEmp) {
    TAcessoAssinatura a;
    a.CodUid = pCodUid;
    a.UserOs = "caixa " + std::to_string(pCodUid);
    a.DatOpe = EncodeDateTime(2024, 5, 17, 9, 30, 15, 0);
    a.NomMaq = "loja-01";
    a.VerBas = 220;
    a.VerSis = "7.00";
    a.NomSis = "DllFiscora";
    a.SessionId = 4000 + pCodUid;
    a.CodEmp = pCodEmp;
    // For company "0" or an empty code the row stays unsigned, and an empty code would give
    // StrToInt nothing to convert.
    if (pCodEmp != "0" && !pCodEmp.empty())
        a.Assina = AssinaAcesso(a, TFormaGuardada::Biblioteca);
    return a;
}

// Values derive from seed * 100 + position, so seed 1 gives 101, 102 and so on, distinct between
// seeds up to 100 fields. Dates stay valid since days end at 28. Every form must add exactly one
// value, as indexes have to match pTabela.Campos. The table is kept by pointer and must outlive
// the row.
TLinhaTeste::TLinhaTeste(const TTabelaAssinada& pTabela, int pSemente) : tabela_(&pTabela) {
    int i = 0;
    for (const TCampoAssinado& c : pTabela.Campos) {
        ++i;
        const int n = pSemente * 100 + i;
        switch (c.Forma) {
        case TFormaAssinatura::Texto:
            valores_.emplace_back(std::string(c.Nome).substr(0, 3) + "v" + std::to_string(n));
            break;
        case TFormaAssinatura::Inteiro:
            valores_.emplace_back(std::int64_t{n});
            break;
        case TFormaAssinatura::Inteiro64:
            // Beyond the 32-bit range, so that a narrowing on the way changes the text.
            valores_.emplace_back(std::int64_t{5000000000LL + n});
            break;
        case TFormaAssinatura::DataHora:
            valores_.emplace_back(EncodeDateTime(2024, 1 + i % 12, 1 + n % 28, i % 24, n % 60, 7, 0));
            break;
        case TFormaAssinatura::Valor:
            valores_.emplace_back(n + 0.25);
            break;
        }
    }
}

std::vector<TValorAssinado> TLinhaTeste::Valores() const {
    std::vector<TValorAssinado> v;
    v.reserve(valores_.size());
    // By reference, because the string views made below point into valores_; views of a copy would
    // dangle.
    for (const TValor& x : valores_)
        std::visit(
            [&v](const auto& y) {
                if constexpr (std::is_same_v<std::decay_t<decltype(y)>, std::string>)
                    v.emplace_back(std::string_view(y));
                else
                    v.emplace_back(y);
            },
            x);
    return v;
}

std::string TLinhaTeste::Assina(const TAcessoAssinatura& pAcesso, TTextoLinha pTexto, TFormaGuardada pForma) const {
    const auto v = Valores();
    return AssinaTexto(pTexto == TTextoLinha::Simples ? TextoLinhaSimples(*tabela_, v)
                                                      : TextoLinhaAcesso(*tabela_, pAcesso, v),
                       pForma);
}

// The step is a whole day or a whole unit, such as 150.5 to 151.5, so rounding in the text cannot
// hide it. An index out of range throws.
void TLinhaTeste::Estraga(std::size_t pCampo) {
    std::visit(
        [](auto& y) {
            using T = std::decay_t<decltype(y)>;
            if constexpr (std::is_same_v<T, std::string>)
                y += "X";
            else if constexpr (std::is_same_v<T, TDateTime>)
                y.Val += 1;
            else
                y += 1;
        },
        valores_.at(pCampo));
}

} // namespace korvel::test
