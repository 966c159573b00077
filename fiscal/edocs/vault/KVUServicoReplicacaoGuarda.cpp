/*
 * Copies vault data between middlewares. The sending side takes the unexported rows of one table,
 * posts them as JSON in blocks and marks each accepted block as exported, with one transaction per
 * block. The receiving side stores up to four lists in a single transaction, after resetting the
 * fields that only have meaning on the sender. Sending raises on failure, while receiving reports
 * it in the returned result.
 */
#include "fiscal/edocs/vault/KVUServicoReplicacaoGuarda.h"

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUEmailGuardaHelper.h"
#include "fiscal/middleware/KVUEventoNfeHelper.h"
#include "fiscal/middleware/KVUGuardaHelper.h"
#include "fiscal/middleware/KVUInutilizacaoHelper.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/json/KVUAPIResult.h"
#include "shared/json/KVUClientWS.h"
#include "shared/json/KVUJSON.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

constexpr const char* ServicoReplicacao = "TNFeAPI/ReplicaDadosGuarda";

// A refused save ends the receiving batch.
void Confirma(const TRetorno& pRetorno) {
    if (pRetorno.Tipo != tfOk)
        throw Exception(pRetorno.Mensagem);
}

} // namespace

TServicoReplicacaoGuarda::TServicoReplicacaoGuarda(TConexaoMiddlewareBancoDAO* In_DB, TIniGuardaLocal* In_GuardaLocal)
    : TServicoMiddleware(In_DB, In_GuardaLocal) {}

TServicoReplicacaoGuarda::~TServicoReplicacaoGuarda() = default;

// Sends one table per call. Success returns an empty string, and so does a run in which the other
// side refused blocks, as those are only logged; an exception means the run stopped early.
std::string TServicoReplicacaoGuarda::EnviarReplicacao(TEnumTabelaReplicacao pTabela, int pTamanhoBloco) {
    FTabela = pTabela;
    FTamanhoBloco = pTamanhoBloco;
    try {
        TGuardaDAO* dao = GuardaDAO();
        // 1. The rows not yet exported, each table with its member, JSON form and mark.
        switch (FTabela) {
        // The four cases differ only in the list, the JSON member, the converter and the save. The
        // lambdas refer to the local list, which is valid because EnviaBlocos finishes before the
        // case ends.
        case TEnumTabelaReplicacao::trGuarda: {
            const std::unique_ptr<TListaGuarda> lista = dao->GetGuardasReplicacao();
            EnviaBlocos({"ListaGuarda", lista->Count(), [&](int i) { return TGuardaHelper::toJSON(*(*lista)[i]); },
                         [&](int i) {
                             (*lista)[i]->Exportado = true;
                             dao->GravaGuardaExportacao(*(*lista)[i]);
                         }});
            break;
        }
        case TEnumTabelaReplicacao::trInutilizacao: {
            const std::unique_ptr<TListaInutilizacao> lista = dao->GetInutilizacoesReplicacao();
            EnviaBlocos({"ListaInutilizacao", lista->Count(),
                         [&](int i) { return TInutilizacaoHelper::toJSON(*(*lista)[i]); },
                         [&](int i) {
                             (*lista)[i]->Exportado = true;
                             dao->GravaInutilizacaoExportacao(*(*lista)[i]);
                         }});
            break;
        }
        case TEnumTabelaReplicacao::trEmail: {
            const std::unique_ptr<TListaEmailGuarda> lista = dao->GetEmailsReplicacao();
            EnviaBlocos({"ListaEmail", lista->Count(), [&](int i) { return TEmailGuardaHelper::toJSON(*(*lista)[i]); },
                         [&](int i) {
                             (*lista)[i]->Exportado = true;
                             dao->GravaEmailExportacao(*(*lista)[i]);
                         }});
            break;
        }
        case TEnumTabelaReplicacao::trEvento: {
            const std::unique_ptr<TListaEventoNfe> lista = dao->GetEventosNfeReplicacao();
            EnviaBlocos({"ListaEventoNfe", lista->Count(),
                         [&](int i) { return TEventoNfeHelper::toJSON(*(*lista)[i]); },
                         [&](int i) {
                             (*lista)[i]->Exportado = true;
                             dao->GravaEventoNfeExportacao(*(*lista)[i]);
                         }});
            break;
        }
        }
    } catch (const std::exception& e) {
        // 3.
        try {
            // Undoes only the block in progress; blocks committed earlier stay marked. An error of
            // the rollback itself is just logged, so that the first error is the one reported.
            Rollback();
        } catch (const std::exception& e2) {
            GravaLog(e2.what(), true);
        }
        throw Exception(std::string("Erro ao enviar replicação: ") + e.what());
    }
    return {};
}

void TServicoReplicacaoGuarda::EnviaBlocos(const TTabela& pTabela) {
    // 2. A block size below 1 takes every remaining row.
    const int tamanho = FTamanhoBloco < 1 ? std::max(pTabela.Quantidade, 1) : FTamanhoBloco;
    for (int inicio = 0; inicio < pTabela.Quantidade; inicio += tamanho) {
        // A transaction per block keeps the marks of finished blocks when a later one fails. A
        // refused block returns normally, so its transaction commits without marks and the next
        // block is still sent.
        StartTransaction();
        EnviaBloco(pTabela, inicio, std::min(inicio + tamanho, pTabela.Quantidade));
        Commit();
    }
}

// Handles the rows from pInicio up to but not including pFim. The marks are written only after the
// answer arrives, so a failed call leaves the rows to be sent again.
void TServicoReplicacaoGuarda::EnviaBloco(const TTabela& pTabela, int pInicio, int pFim) {
    // 2.3
    TJSONValue linhas = TJSONValue::array();
    for (int i = pInicio; i < pFim; ++i)
        linhas.push_back(pTabela.ParaJSON(i));
    TJSONValue dados = TJSONValue::object();
    dados[pTabela.Membro] = std::move(linhas);

    // 2.4 The session id is the configuration's, shared by the process.
    TCfgReplicacao* cfg = GetMiddleware().Config()->Replicacao.Get();
    const std::string endereco = "http://" + cfg->Host() + ":" + std::to_string(cfg->Porta()) + "/middleware/rest/";
    // The call works on a local copy of the session id, which is written back on success and on
    // failure alike, so an id changed by a call that then failed is not lost.
    int64_t idConexao = cfg->IdConexao;
    std::unique_ptr<TAPIResult> resposta;
    try {
        resposta = TClientWS::ExecutaServico(endereco, ServicoReplicacao, idConexao, &dados, false);
    } catch (const std::exception&) {
        cfg->IdConexao = idConexao;
        throw;
    }
    cfg->IdConexao = idConexao;

    // 2.5 An answer without a control part counts as accepted; the marks' results are not checked, a
    // failed one only sends the row again.
    const TControle* controle = resposta->ControleAtual();
    // A refusal is logged and not raised. The rows of the block stay unmarked and are picked up
    // again by a later run.
    if (controle && controle->Err) {
        GravaLog("Erro ao replicar dados: " + controle->Msg, true);
        return;
    }
    for (int i = pInicio; i < pFim; ++i)
        pTabela.MarcaExportado(i);
}

// A null list is skipped, so a sender may deliver just one table. The objects passed in are
// changed before they are saved, and one refused row undoes all four lists.
TRetorno TServicoReplicacaoGuarda::ReceberReplicacao(TListaGuarda* pListaGuarda, TListaInutilizacao* pListaInut,
                                                     TListaEmailGuarda* pListaEmail, TListaEventoNfe* pListaEvento) {
    // 1.
    TRetorno r;
    r.Tipo = tfOk;
    try {
        // Inside the try block, so that a failure to open the transaction is also returned as an
        // error and not raised.
        StartTransaction();
        TGuardaDAO* dao = GuardaDAO();
        // 2.
        if (pListaGuarda)
            for (const auto& g : *pListaGuarda) {
                // The sender's id has no meaning in this database; the row is identified by
                // branch, Numecf, series and number instead.
                g->Id = 0;
                g->Exportado = false;
                // Marks the row as a replica and not one of this vault's own, so work limited to
                // own rows, such as automatic printing, leaves it out.
                g->Propria = false;
                g->Replicacao = true;
                // Counts as printed here, whatever the sender's state was.
                g->Imprimiu = true;
                Confirma(dao->GravaGuarda(g->Codfil(), g->Numecf(), g->Codser(), g->Numnot, g.get()));
            }
        // 3.
        if (pListaInut)
            for (const auto& i : *pListaInut) {
                i->Id = 0;
                i->Exportado = false;
                i->IsOwner = false;
                i->Replicacao = true;
                i->ExportadoLojane = false;
                // Identified by issuer, series, number range and status code, since the id was
                // cleared.
                Confirma(dao->GravaInutilizacao(i->CNPJ, i->Serie, i->NumIni, i->NumFim, i->CStat, *i));
            }
        // 4.
        if (pListaEmail)
            for (const auto& m : *pListaEmail) {
                // E-mails and events get the same reset, but are saved from the object alone, with
                // no separate key arguments.
                m->Id = 0;
                m->Exportado = false;
                m->IsOwner = false;
                m->Replicacao = true;
                Confirma(dao->GravaEmail(*m));
            }
        // 5.
        if (pListaEvento)
            for (const auto& e : *pListaEvento) {
                e->Id = 0;
                e->Exportado = false;
                e->IsOwner = false;
                e->Replicacao = true;
                Confirma(dao->GravaEventoNfe(*e));
            }
        // 6.
        Commit();
        // Set only after the commit, so the OK text means that all rows are stored.
        r.Mensagem = "OK";
    } catch (const std::exception& e) {
        // 7.
        r.Tipo = tfErro;
        r.Mensagem = e.what();
        try {
            // A failing rollback does not replace the first error: its text is added on a new
            // line, and the caller and the log get both.
            Rollback();
        } catch (const std::exception& e2) {
            r.Mensagem += std::string("\r\n") + e2.what();
        }
        GravaLog("Erro ao receber replicação dos dados: " + r.Mensagem, true);
    }
    return r;
}
