/*
 * Rebuilds the text a table row was signed over and tests a stored signature against it.
 * TextoCampos turns the values into text by the table's field list, the two TextoLinha functions
 * add the table name and the other parts of their form, and ConfereAssinaturaTabela tries the
 * access form before the plain one. The order of the parts is itself signed, so changing it would
 * reject rows already stored.
 */
#include "fiscal/dataaccess/signatures/KVUAssinaturaTabela.h"

#include "platform/rtl/Format.h"
#include "shared/dao/KVUTextoAssinatura.h"
#include "signing/SigningProfile.h"
#include "signing/TextSignature.h"

#include <stdexcept>

namespace {

// The variant must hold the alternative that the field's form calls for; no conversion is tried. A
// mismatch leaves the switch by break and reaches the throw, so an int64 given for a Valor field
// is an error.
std::string TextoCampo(const TCampoAssinado& pCampo, const TValorAssinado& pValor) {
    switch (pCampo.Forma) {
    case TFormaAssinatura::Texto:
        if (auto t = std::get_if<std::string_view>(&pValor))
            return TextoParaAssinatura(*t);
        break;
    case TFormaAssinatura::Inteiro:
    case TFormaAssinatura::Inteiro64:
        if (auto i = std::get_if<std::int64_t>(&pValor))
            return InteiroParaAssinatura(*i);
        break;
    case TFormaAssinatura::DataHora:
        if (auto d = std::get_if<TDateTime>(&pValor))
            return DataHoraParaAssinatura(*d);
        break;
    case TFormaAssinatura::Valor:
        if (auto v = std::get_if<double>(&pValor))
            return ValorParaAssinatura(*v);
        break;
    }
    throw std::invalid_argument(std::string("valor de outra forma para o campo ") + pCampo.Nome);
}

// ConfereAssinaturaTexto answers with a string, and an empty one counts as a match.
bool Confere(const std::string& pTexto, const std::string& pAssina) {
    return ConfereAssinaturaTexto(pTexto, pAssina, PerfilFiscora()).empty();
}

// The access row's own signature, for the tables that test it when its company code is not "0".
bool AcessoConfere(const TTabelaAssinada& pTabela, const TAcessoAssinatura& pAcesso, const std::string& pTexto) {
    if (!pTabela.ConfereAcesso || pAcesso.CodEmp == "0")
        return true;
    // CODEMP is numeric in the database; anything else cannot name a signing company.
    int codemp = 0;
    // An empty code ends here too, so the default access row fails in the tables that make this
    // test.
    if (!TryStrToInt(pAcesso.CodEmp, codemp))
        return false;
    return ConfereAssinaturaTextoUid(pAcesso.CodUid, codemp, pTexto, pAcesso.Assina, PerfilFiscora()).empty();
}

} // namespace

const TTabelaAssinada* TabelaAssinada(std::string_view pNome) {
    for (const TTabelaAssinada& t : TabelasAssinadas())
        if (pNome == t.Nome)
            return &t;
    return nullptr;
}

std::string TextoAcesso(const TAcessoAssinatura& pAcesso) {
    return TextoAcessoAssinatura(pAcesso.CodUid, pAcesso.UserOs, pAcesso.DatOpe, pAcesso.NomMaq, pAcesso.VerBas,
                                 pAcesso.VerSis, pAcesso.NomSis, pAcesso.SessionId);
}

std::string TextoCampos(const TTabelaAssinada& pTabela, std::span<const TValorAssinado> pValores) {
    // Compared before the loop, which uses positions in pValores to index Campos.
    if (pValores.size() != pTabela.Campos.size())
        throw std::invalid_argument(std::string("número de valores diferente dos campos de ") + pTabela.Nome);
    std::string texto;
    for (std::size_t i = 0; i < pValores.size(); ++i)
        texto += TextoCampo(pTabela.Campos[i], pValores[i]);
    return texto;
}

std::string TextoLinhaSimples(const TTabelaAssinada& pTabela, std::span<const TValorAssinado> pValores) {
    // TD_ICM with 3 and 17.0 joins TD_ICM, 3, 170000 and 0 into TD_ICM31700000.
    return pTabela.Nome + TextoCampos(pTabela, pValores) + "0";
}

std::string TextoLinhaAcesso(const TTabelaAssinada& pTabela, const TAcessoAssinatura& pAcesso,
                             std::span<const TValorAssinado> pValores) {
    return pTabela.Nome + TextoAcesso(pAcesso) + TextoCampos(pTabela, pValores);
}

bool ConfereAssinaturaTabela(const TTabelaAssinada& pTabela, const TAcessoAssinatura& pAcesso,
                             const std::string& pAssina, std::span<const TValorAssinado> pValores) {
    if (pAssina.empty())
        return false;
    const std::string campos = TextoCampos(pTabela, pValores);
    // Any accepted form decides: the access form first, as the connections' rows are signed, so
    // that a good row costs no check of the plain form.
    const std::string acesso = TextoAcesso(pAcesso);
    // The access row's own signature is tested only after the row text has matched. If it fails,
    // the plain form below is still tried.
    if (Confere(pTabela.Nome + acesso + campos, pAssina) && AcessoConfere(pTabela, pAcesso, acesso))
        return true;
    return Confere(pTabela.Nome + campos + "0", pAssina);
}
