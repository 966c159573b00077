#pragma once

#include "fiscal/dataaccess/signatures/KVUAssinaturaTabela.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace korvel::test {

// Points the signing routines at the development settings (signing/tests/data/guardela.keys).
void UsaChavesDesenvolvimento();
// SALT_PLSQL and CHAVE0 of the development settings, read from the file by the tests themselves.
std::string SaltDesenvolvimento();
std::string ChaveDesenvolvimento();

// The two stored forms of a signature: the database side's (MD5 of the text and the development
// salt, upper case) and the signing library's text signature.
enum class TFormaGuardada { Banco, Biblioteca };
// The two row texts: plain (name, fields, "0") and access (name, access-row text, fields).
enum class TTextoLinha { Simples, Acesso };

std::string AssinaTexto(const std::string& pTexto, TFormaGuardada pForma);

// The access row's own signature for its company code: "KV_UID" + its text + the connection hash
// of (CODUID, company) + the company code.
std::string AssinaAcesso(const TAcessoAssinatura& pAcesso, TFormaGuardada pForma);

// An access row with distinct values in every column.
TAcessoAssinatura AcessoExemplo(int pCodUid, const std::string& pCodEmp);

// One row of a signed table with values of its own, distinct per field and per seed.
class TLinhaTeste {
public:
    using TValor = std::variant<std::string, std::int64_t, TDateTime, double>;

    TLinhaTeste(const TTabelaAssinada& pTabela, int pSemente = 1);

    const TTabelaAssinada& Tabela() const { return *tabela_; }
    // Views of the values, valid while the row lives and is not changed.
    std::vector<TValorAssinado> Valores() const;
    void Define(std::size_t pCampo, TValor pValor) { valores_.at(pCampo) = std::move(pValor); }
    const TValor& Valor(std::size_t pCampo) const { return valores_.at(pCampo); }

    std::string Assina(const TAcessoAssinatura& pAcesso, TTextoLinha pTexto, TFormaGuardada pForma) const;
    // Changes one field so that its text differs: after signing, the row no longer checks.
    void Estraga(std::size_t pCampo);

private:
    const TTabelaAssinada* tabela_;
    std::vector<TValor> valores_;
};

} // namespace korvel::test
