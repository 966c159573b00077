/*
 * Answers questions about fiscal profiles by state and builds a wiki table of functions against
 * states. The two queries check their parameters, delegate to the TPerfilFiscora object the
 * service owns, and run inside ComLog, which brackets them in the log. The table is made by
 * calling the second query once per cell, so it shares its checks, logging and errors.
 */
#include "fiscal/paf/services/KVUServicoPerfilFiscora.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

#include <string_view>

namespace {

// The column order of the wiki table.
constexpr std::string_view kEstadosWiki[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                             "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                             "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Runs pCorpo between the "Início" and "Fim" lines of the plain log, logging and re-raising its error.
template <class F> std::string ComLog(const std::string& pNome, F pCorpo) {
    GravaLog(pNome + " - Início", true);
    try {
        std::string resultado = pCorpo();
        GravaLog(pNome + " - Fim", true);
        return resultado;
    } catch (const std::exception& e) {
        GravaLog(pNome + " - Erro: " + e.what(), true);
        GravaLog(pNome + " - Fim", true);
        // The bare throw passes on the original exception with its type, after the closing line
        // has been logged.
        throw;
    }
}

} // namespace

// Takes the four parameters that CriaServicoPAF passes to a service but gives the base nulls, so
// no connection is opened or kept, even when one is supplied.
TServicoPerfilFiscora::TServicoPerfilFiscora(TConexaoMiddlewareBancoDAO*, const TIniGuardaLocal*,
                                             TConexaoLojaneBancoDAO*, const TCfgBancodeDados*)
    : TServicoPAF(nullptr, nullptr, nullptr, nullptr), FPerfilFiscora(std::make_unique<TPerfilFiscora>()) {}

std::string TServicoPerfilFiscora::ConsultaPerfilEstado(const std::string& pEstado) {
    return ComLog("TServicoPerfilFiscora.ConsultaPerfilEstado", [&] {
        // Checked inside ComLog, so a rejected call is logged as an error too.
        if (Trim(pEstado).empty())
            throw Exception("parâmetros inválidos.");
        return FPerfilFiscora->PerfilEstadoToStr(pEstado);
    });
}

std::string TServicoPerfilFiscora::ConsultarFuncionalidadeEstado(const std::string& pFuncionalidade,
                                                                 const std::string& pEstado) {
    return ComLog("TServicoPerfilFiscora.ConsultarPerfilEstado", [&] {
        if (Trim(pFuncionalidade).empty() || Trim(pEstado).empty())
            throw Exception("parâmetros inválidos.");
        return FPerfilFiscora->FuncionalidadeEstado(pFuncionalidade, pEstado);
    });
}

std::unique_ptr<TStringList> TServicoPerfilFiscora::GeraTabelaPerfilUFWiki() {
    auto lista = std::make_unique<TStringList>();
    lista->Add("== Tabela de perfis do PAF-ECF por UF ==");
    lista->Add("");
    lista->Add("{| class=\"wikitable\"");
    lista->Add("|-");
    lista->Add("! Funcionalidade ");
    for (std::string_view uf : kEstadosWiki)
        lista->Add(" ! " + std::string(uf));
    for (const TParLista& par : TEnum::FuncionalidadeFiscoraGetList()) {
        // An empty name would be rejected by ConsultarFuncionalidadeEstado and end the whole
        // table.
        if (par.Valor.empty())
            continue;
        lista->Add("|-");
        lista->Add("| " + par.Valor);
        // Uses the same array as the heading, which keeps cells and columns aligned. Only the
        // answer "T" gets a mark. Each of the 27 cells logs a start and an end, so one function
        // adds 54 log entries, and an error in one cell abandons the table.
        for (std::string_view uf : kEstadosWiki)
            lista->Add(ConsultarFuncionalidadeEstado(par.Valor, std::string(uf)) == "T" ? " || '''X''' " : " ||  ");
    }
    lista->Add("|}");
    return lista;
}
