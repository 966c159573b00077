/*
 * Cancels a sale recorded in the vault by having the device that signed it issue the cancellation.
 * Cancela connects, loads the record, finds the device by the serial stored there, loads the
 * signed receipt into the controller, sends the cancellation, writes the record back and registers
 * the mail. FGuarda carries the data between the steps and FRetorno collects the answer. A step
 * that raises stops the sequence, while a refusal by the device is an ordinary result that is
 * still written to the vault.
 */
#include "fiscal/edocs/sat/KVUCanceladorSAT.h"

#include "fiscal/edocs/sat/KVUControladorSAT.h"
#include "fiscal/edocs/vault/KVUServicoEmail.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

namespace {

template <class Passo> void Registrando(const char* pPrefixo, Passo pPasso) {
    try {
        pPasso();
    } catch (const std::exception& e) {
        // Cancela logs the same exception again, so a failed step leaves two log entries, the
        // first naming the step.
        GravaLog(std::string(pPrefixo) + e.what(), true);
        throw;
    }
}

} // namespace

TCanceladorSAT::TCanceladorSAT() = default;

// The DAO works on the connection's TransacaoBancoDAO, so it is released before FConexao.
TCanceladorSAT::~TCanceladorSAT() {
    FControlador.reset();
    FGuarda.reset();
    FGuardaDAO.reset();
    FConexao.reset();
}

TRetornoCancelaSAT TCanceladorSAT::Cancela() {
    FRetorno = TRetornoCancelaSAT();
    try {
        // Runs without the wrapper, so a connection failure is logged only under Cancela's prefix.
        ConectaGuarda();                                                      // 1
        Registrando("Erro em CarregaGuarda: ", [&] { CarregaGuarda(); });     // 2
        Registrando("Erro em ConfiguraObjeto: ", [&] { ConfiguraObjeto(); }); // 3
        Registrando("Erro em MoveXML: ", [&] { MoveXML(); });                 // 4
        Registrando("Erro em CancelaVenda: ", [&] { CancelaVenda(); });       // 5
        Registrando("Erro em GravaNaGuarda: ", [&] { GravaNaGuarda(); });     // 6
        RegistraEmail();                                                      // 7
    } catch (const std::exception& e) {
        GravaLog(std::string("Erro em Cancela: ") + e.what(), true);
        throw;
    }
    return FRetorno;
}

void TCanceladorSAT::ConectaGuarda() {
    FConexao = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, GuardaLocal.host, GuardaLocal.database,
                                                 GuardaLocal.usuario, GuardaLocal.senha);
    FGuardaDAO = TFabricaMiddlewareDAO::GetGuardaDAO(FConexao->TransacaoBancoDAO());
}

void TCanceladorSAT::CarregaGuarda() {
    FGuarda = FGuardaDAO->LoadGuarda(Codfil, Numecf, Codser, Numnot);
    // A record without a positive Id counts as not found, the same as no record.
    if (!FGuarda || FGuarda->Id <= 0)
        throw Exception("Venda não foi encontrada na tabela Guarda.");
    if (FGuarda->SAT()->ReciboVenda.empty())
        throw Exception("Venda não teve XML do recibo gravado.");
    // Takes effect with the write of step 6, which stores the changed record as not exported, even
    // after a refusal.
    FGuarda->Exportado = false;
    FNumeroSerie = FGuarda->SAT()->NumeroSerie;
}

// The device that signed the sale, active or not.
void TCanceladorSAT::ConfiguraObjeto() {
    // The first entry with the stored serial wins and null entries are skipped. A null list or an
    // unknown serial falls through to the exception, so later steps can rely on FControlador.
    if (ListaCfgSAT != nullptr)
        for (const auto& sat : *ListaCfgSAT)
            if (sat && sat->NumeroSerie == FNumeroSerie) {
                FControlador = std::make_unique<TControladorSAT>(sat.get(), FGuarda->CNPJ);
                return;
            }
    throw Exception("Middleware não possui configuração do SAT \"" + std::to_string(FNumeroSerie) + "\".");
}

void TCanceladorSAT::MoveXML() {
    // The signed receipt is loaded because GeraXMLCancelamento needs the Id of a CF-e the device
    // has signed.
    FControlador->AddCFe(FGuarda->SAT()->ReciboVenda);
}

void TCanceladorSAT::CancelaVenda() {
    const TRetornoCancelaVenda r = FControlador->CancelaVenda();
    FRetorno.Sucesso = r.CanceladoComSucesso;
    FRetorno.MensagemSAT = r.MensagemSAT;
    TGuardaSAT& sat = *FGuarda->SAT();
    if (r.CanceladoComSucesso) {
        // State, operation, session and cancellation receipt change only on success, and
        // ReciboVenda is kept so that both receipts can be printed.
        FGuarda->Situacao = TEnumSituacaoGuarda::sgCancelada;
        FGuarda->Operacao = TEnumOperacaoGuarda::ogCancelamento;
        FGuarda->Mensagem.clear();
        FGuarda->XMLCancelamento = r.XMLCancelamento;
        sat.SetNumeroSessao(r.NumeroSessao);
        sat.ReciboCanc = r.XMLRetorno;
        FRetorno.XMLImpressao = sat.ReciboCanc;
        FRetorno.XMLImpressaoVen = sat.ReciboVenda;
    } else {
        // After a refusal the state and the sale's receipt stay as loaded, so CarregaGuarda will
        // accept the sale for another attempt.
        FGuarda->Mensagem = r.MensagemSAT.GetMensagemLog();
        FRetorno.XMLImpressao.clear();
        FRetorno.XMLImpressaoVen.clear();
    }
    // The message is copied for both outcomes, so a success also replaces the texts of an earlier
    // refusal.
    TMensagemJson& m = *FGuarda->MensagemJson();
    m.CodigoDeRetornoSAT = r.MensagemSAT.CodigoDeRetorno;
    m.MensagemDeRetornoSAT = r.MensagemSAT.MensagemDeRetorno;
    m.CodigoDeErroSAT = r.MensagemSAT.CodigoDeErro;
    m.MensagemDeErroSAT = r.MensagemSAT.MensagemDeErro;
    m.MensagemSistemaSAT = r.MensagemSAT.MensagemSistema;
}

void TCanceladorSAT::GravaNaGuarda() {
    try {
        FConexao->StartTransaction();
        const TRetorno r = FGuardaDAO->GravaGuarda(Codfil, Numecf, Codser, Numnot, FGuarda.get());
        // Raising on a reported failure sends it through the same rollback as a thrown one;
        // Registrando does the logging.
        if (r.Tipo != tfOk)
            throw Exception(r.Mensagem);
        FConexao->Commit();
    } catch (const std::exception&) {
        if (FConexao->InTransaction())
            FConexao->Rollback();
        throw;
    }
}

// 7: the mail never fails the cancellation.
void TCanceladorSAT::RegistraEmail() {
    // Mail is registered only for a cancellation the device accepted, and this step runs after the
    // record was committed.
    if (!FRetorno.Sucesso || FGuarda->Situacao != TEnumSituacaoGuarda::sgCancelada || Trim(FGuarda->EmailPara).empty())
        return;
    try {
        TServicoEmail servico(FConexao.get(), &GuardaLocal);
        const TRetorno r =
            servico.RegistrarEmailGuarda(FGuarda->CNPJ, Codfil, Numecf, Codser, Numnot, FGuarda->EmailPara);
        if (r.Tipo != tfOk)
            GravaLog("Erro em RegistraEmail: " + r.Mensagem, true);
    } catch (const std::exception& e) {
        GravaLog(std::string("Erro em RegistraEmail: ") + e.what(), true);
    }
}
