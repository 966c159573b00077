/*
 * Checks the arguments for signing a table row, joins them into one text and has that text signed.
 * AssinaTab relies on a session and a company code through AssinaturaTexto, while AssinaTabSessao
 * demands a correctly signed KV_UID row and then uses CalculaAssinaturaTexto. The order of the
 * joined fields is part of what is signed, so changing it changes the signatures.
 */
#include "signing/RowSignature.h"

#include "signing/TextSignature.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 27> kTabelasAssinaveis = {
    "KV_UID", "TD_ECF", "KV_ECF", "TR_ECF", "KV_LID", "KV_VEN", "KV_IVE", "KV_ORC", "KV_IOR",
    "KV_PRE", "TD_FIL", "KV_SAL", "KV_PRO", "KV_CFG", "KV_GRA", "TD_ICM", "KV_IUF", "TD_MED",
    "TD_TAN", "TD_BOM", "TD_BIC", "KV_ABA", "KV_ASS", "KV_CLI", "KV_EST", "KV_IMU", "TD_ISS",
};

// The only tables open to company codes 1 to 9; each must also be in the full list, which
// AssinaTab tests first.
constexpr std::array<std::string_view, 3> kTabelasParceiro = {"KV_ORC", "KV_IOR", "KV_UID"};

template <std::size_t N> bool Contains(const std::array<std::string_view, N>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

void ExigeInformado(const std::string& valor, const std::string& nomeParametro) {
    if (valor.empty())
        throw Exception("Parâmetro [" + nomeParametro + "] não informado.");
}

} // namespace

void ExigeParametro(std::string& texto, const std::string& valor, const std::string& nomeParametro) {
    // Throws before the append, so a refused value leaves texto as it was.
    ExigeInformado(valor, nomeParametro);
    texto += valor;
}

bool TabelaAssinavel(const std::string& tabela) {
    return Contains(kTabelasAssinaveis, tabela);
}

std::string AssinaTab(const std::string& pTab, const std::string& pTexto, int pID, const std::string& pHashConexao,
                      const std::string& pCaminhoChavePrivada, int pCodemp, const TSigningProfile& profile) {
    std::string texto;
    try {
        if (!TabelaAssinavel(pTab))
            throw Exception("Parâmetro [pTab] inválido: \"" + pTab + "\".");
        // Code 0 may sign each listed table, 1 to 9 only the partner tables, and others such as 10
        // or -1 are refused.
        if (pCodemp >= 1 && pCodemp <= 9) {
            if (!Contains(kTabelasParceiro, pTab))
                throw Exception("Parceiro sem permissão para assinar a tabela [" + pTab + "].");
        } else if (pCodemp != 0) {
            throw Exception("Parâmetro [pCodemp] inválido: \"" + std::to_string(pCodemp) + "\".");
        }
        ExigeInformado(pTexto, "pTexto");
        if (pID == 0)
            throw Exception("Parâmetro [pID] não informado.");
        ExigeInformado(pHashConexao, "pHashConexao");
        ExigeInformado(pCaminhoChavePrivada, "pCaminhoChavePrivada");
        // Tab "KV_ORC", text "abc" and code 1 give "KV_ORCabc1".
        ExigeParametro(texto, pTab, "pTab");
        ExigeParametro(texto, pTexto, "pTexto");
        ExigeParametro(texto, std::to_string(pCodemp), "pCodEmp");
    } catch (const std::exception& e) {
        return "ERRO [Assinatura da " + pTab + "]: " + e.what();
    }
    // Outside the try, so an exception from here would not get the prefix used for refused
    // arguments.
    return AssinaturaTexto(pID, pHashConexao, texto, pCaminhoChavePrivada, pCodemp, profile);
}

std::string AssinaTabSessao(const std::string& pTab, const std::string& pUID_Texto, const std::string& pUID_Assina,
                            const std::string& pTexto, const std::string& pCaminhoChavePrivada,
                            const TSigningProfile& profile) {
    try {
        // KV_UID is excluded because its row serves as the proof here and is not itself signed
        // this way.
        if (pTab == "KV_UID" || !TabelaAssinavel(pTab))
            throw Exception("Tabela inválida [pTab]: \"" + pTab + "\".");
        ExigeInformado(pUID_Texto, "pUID_Texto");
        ExigeInformado(pUID_Assina, "pUID_Assina");
        ExigeInformado(pTexto, "pTexto");
        ExigeInformado(pCaminhoChavePrivada, "pCaminhoChavePrivada");
        // Rebuilds the text in AssinaTab's layout with company code 0: a row text "77" is checked
        // as "KV_UID770". A mismatch returns an empty text, not an ERRO one.
        if (!ConfereAssinaturaTab(pUID_Assina, "KV_UID" + pUID_Texto + "0", profile))
            return {};
        std::string texto;
        // The register row's text takes part in the signature and no company code is added:
        // "KV_VEN", "77" and "abc" give "KV_VEN77abc".
        ExigeParametro(texto, pTab, "pTab");
        ExigeParametro(texto, pUID_Texto, "pUID_Texto");
        ExigeParametro(texto, pTexto, "pTexto");
        return CalculaAssinaturaTexto(texto);
    } catch (const std::exception& e) {
        return "ERRO [Assinatura com sessão da " + UpperCase(pTab) + "]: " + e.what();
    }
}
