#pragma once

#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The signed back-office tables and the one check over them. Pure functions of their arguments:
// no database, no state, safe on any number of threads.

enum class TFormaAssinatura : char { Texto = 'T', Inteiro = 'I', Inteiro64 = 'L', DataHora = 'D', Valor = 'V' };

struct TCampoAssinado {
    const char* Nome;
    TFormaAssinatura Forma;
};

struct TTabelaAssinada {
    const char* Nome;                       // as it enters the row text
    bool ConfereAcesso;                     // the access row's own signature is tested when its company code is not "0"
    std::span<const TCampoAssinado> Campos; // in row-text order
};

// The 28 tables, in the order of their data table.
std::span<const TTabelaAssinada> TabelasAssinadas();
// The table of that name; nullptr when it is not signed.
const TTabelaAssinada* TabelaAssinada(std::string_view pNome);

// The access-register row (KV_UID) a signed row points to, as the caller read it; a row without one
// leaves the defaults, whose text is "000".
struct TAcessoAssinatura {
    int CodUid = 0;
    std::string UserOs;
    TDateTime DatOpe;
    std::string NomMaq;
    int VerBas = 0;
    std::string VerSis;
    std::string NomSis;
    int SessionId = 0;
    std::string CodEmp; // company code of the signing connection, as text
    std::string Assina; // the access row's own signature
};

std::string TextoAcesso(const TAcessoAssinatura& pAcesso);

// A field value: texts, integers (both widths), date-times and values.
using TValorAssinado = std::variant<std::string_view, std::int64_t, TDateTime, double>;

// The fields' texts joined in order. Values that do not fit the table's fields are a programming
// error (std::invalid_argument).
std::string TextoCampos(const TTabelaAssinada& pTabela, std::span<const TValorAssinado> pValores);

// Plain form: table name, fields, "0". Access form: table name, access-row text, fields.
std::string TextoLinhaSimples(const TTabelaAssinada& pTabela, std::span<const TValorAssinado> pValores);
std::string TextoLinhaAcesso(const TTabelaAssinada& pTabela, const TAcessoAssinatura& pAcesso,
                             std::span<const TValorAssinado> pValores);

// True when the stored signature is either stored form of the plain text, or of the access text with
// (for the tables that test it, when the company code is not "0") a good access-row signature.
// A company code that is not a whole number fails that test; an empty signature never checks.
bool ConfereAssinaturaTabela(const TTabelaAssinada& pTabela, const TAcessoAssinatura& pAcesso,
                             const std::string& pAssina, std::span<const TValorAssinado> pValores);
