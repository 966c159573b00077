// The return service's later steps: the notes' numbers, their XML proved and stored in the vault, the back-office
// write and the sending for authorisation.
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUContaCorrenteSaveDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUOperacaoSaveDAO.h"
#include "fiscal/documents/KVURecebimentoSaveDAO.h"
#include "fiscal/documents/KVUServicoDevolucao.h"
#include "fiscal/documents/KVUTransacaoSaveDAO.h"
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/edocs/nfe/KVUGeradorNfe.h"
#include "fiscal/edocs/vault/KVUNFeUtil.h"
#include "fiscal/middleware/KVUCSRT.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/VersaoBeta.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/json/KVUAPIResult.h"

namespace {

// Failure marker of the status and message pairs in FRetDevolucao. ReservaNumeracao and GeraXML
// compare a status with it to detect a failed step, and EnviaDocEmitido also searches for it in
// the text of an answer, so its spelling has to stay in capitals.
const char* const Aborte = "**ABORTE**";
const char* const Ok = "OK";
// The provisional number of the pre-validation.
constexpr int NumeroProvisorio = 99999;

// The cast has no run-time check: Transacao must point to a TTransacao or be null, and a null
// pointer comes through as null.
TTransacao* TransacaoDa(const TDevolucao& pDevolucao) {
    return static_cast<TTransacao*>(pDevolucao.Transacao);
}

} // namespace

// Records a failure but does not stop anything: it throws no exception, so a caller that must not
// go on has to return right after it. The two references are one pair of fields in FRetDevolucao,
// which lets each phase keep its own result.
void TServicoDevolucao::Aborta(std::string& pStatus, std::string& pMensagem, const std::string& pTexto) {
    pStatus = Aborte;
    pMensagem = pTexto;
    GravaLog(pStatus + " " + pMensagem, true);
}

// The three text keys are trimmed before the search, while the number goes as it is, so the note
// must already carry its definitive number if the reserved record is wanted. The caller owns the
// result and has to test it for null, as ValidaXML and EnviaDocEmitido do.
std::unique_ptr<TGuarda> TServicoDevolucao::GuardaDaNota(const TDocEmitido& pNota) {
    return FGuardaDAO->LoadGuarda(Trim(pNota.Filial.Texto()), Trim(pNota.NumeroECF.Texto()),
                                  Trim(pNota.SerieInterna.Texto()), pNota.Documento);
}

// Loads the issuer of a branch at the first request and serves later requests from FEmitentes. The
// returned reference belongs to that cache, so callers must not delete it or keep it beyond the
// cache entry.
TParceiro& TServicoDevolucao::Emitente(const std::string& pFilial) {
    std::unique_ptr<TParceiro>& emitente = FEmitentes[pFilial];
    if (!emitente)
        emitente = Util()->DadosEmitente(pFilial, VersaoBeta());
    // A failed load leaves an empty slot in the cache, which the test above treats as not loaded,
    // so the next call for the same branch tries again.
    if (!emitente)
        throw TKorvelException("Filial não localizada: " + pFilial);
    return *emitente;
}

// Runs twice in the life of a return. With pPasso 0 it builds each XML under the provisional
// number and stores nothing; with pPasso 1 it builds it again under the reserved number and writes
// it to the vault. The first failure ends the loop, so the notes after it are not examined.
void TServicoDevolucao::ValidaXML(int pPasso) {
    GravaLog("TServicoDevolucao.ValidaXML", true);
    TNFeAPIImpl api;
    const bool beta = VersaoBeta();
    for (const auto& transacao : FListaTransacao) {
        TDocEmitido& nota = *transacao->DocEmitido;
        try {
            // Step 1: the certificate password goes to the generator only.
            TParceiro* emitente = &Emitente(nota.Filial.Texto());
            const std::string cnpj = emitente->Documento;
            const std::string caminho = api.getPathCertificado(cnpj);
            const std::string senha = api.getSenhaCertificado(cnpj);
            const bool homologacao = api.getHomologacao(cnpj);
            // Step 2.
            if (pPasso == 0)
                nota.Documento = NumeroProvisorio;
            // Step 3.
            if (emitente->EnderecoList().Count() == 0)
                throw TKorvelException("Endereço do emitente não encontrado. Filial: " + nota.Filial.Texto());
            // Index 0 exists because the empty list was refused just above. The state of this
            // address also selects the CSRT entry used for the note.
            TEndereco* endereco = emitente->EnderecoList()[0];
            const TCSRTDocumento csrt = CSRTDaUF(GetMiddleware().ListaCSRT(), endereco->SiglaUF);
            // Step 4. A note without a fiscal date is issued at its own date and time.
            std::unique_ptr<TGeradorNfe>& proprio =
                FGeradores[cnpj + "|" + caminho + "|" + TEnum::ModeloDocumentoToCodigo(nota.Modelo) + "|" +
                           IntToStr(csrt.IdCSRT) + (beta ? "|B" : "|")];
            // Generators are kept in FGeradores and reused by notes that share CNPJ, certificate
            // path, model, CSRT id and beta mode. A new constructor argument that can differ
            // between notes must also enter the key, or a note would get a generator built for
            // another one.
            if (!proprio)
                proprio = std::make_unique<TGeradorNfe>(caminho, senha, "", "", beta, nota.Modelo,
                                                        GetMiddleware().Config()->getCfgEmpresa(cnpj), csrt.IdCSRT,
                                                        csrt.CSRT);
            TGeradorNfe& gerador = *proprio;
            const TDateTime emissao = static_cast<double>(nota.DataFiscal) > 0 ? nota.DataFiscal : nota.DataHora;
            const TRetorno r = gerador.GeraXMLDocEmitidoEletronico(
                emitente, endereco, transacao.get(), emissao, nota.DataHora, TDateTime(), "", homologacao, pPasso == 1,
                GetMiddleware().GerainfRespTec(), GetMiddleware().GeravIcmsSubstituto());
            // Step 6.
            if (r.Tipo != tfOk) {
                Aborta(FRetDevolucao.ValidacaoXMLStatus, FRetDevolucao.ValidacaoXMLMsg, r.Mensagem + " [ValidaXML]");
                return;
            }
            // Step 5.
            if (pPasso == 0) {
                GravaLog("XML Pré-Validação: " + r.Mensagem, true);
                FRetDevolucao.ValidacaoXMLStatus = Ok;
                FRetDevolucao.ValidacaoXMLMsg.clear();
                // The pre-validation ends here for this note: the vault is not read or changed.
                continue;
            }
            FRetDevolucao.ValidacaoXMLStatus = Ok;
            FRetDevolucao.ValidacaoXMLMsg.clear();
            auto guarda = GuardaDaNota(nota);
            // The XML has been accepted at this point, so a missing record is reported in the
            // vault pair and the XML pair stays OK.
            if (!guarda) {
                Aborta(FRetDevolucao.GravacaoGuardaStatus, FRetDevolucao.GravacaoGuardaMsg,
                       "Nota não localizada na guarda. Filial: " + nota.Filial.Texto() + " / " +
                           "ECF: " + nota.NumeroECF.Texto() + " / " + "Série: " + nota.SerieInterna.Texto() + " / " +
                           "Número: " + IntToStr(nota.Documento) + " [ValidaXML]");
                return;
            }
            // The generator may be shared with the next note of the list, so its output is taken
            // here, before another call to GeraXMLDocEmitidoEletronico.
            guarda->XMLSefaz = gerador.Out_XMLDocEmitidoEletronico();
            guarda->ModeloFiscal = TEnumModeloDocumento::mdNFe;
            guarda->Mensagem.clear();
            // With the message cleared and the exported flag off, the record goes back to the
            // unprocessed state together with its new XML.
            guarda->Situacao = TEnumSituacaoGuarda::sgNaoProcessado;
            guarda->Exportado = false;
            const TRetorno gravado = FGuardaDAO->GravaGuarda(guarda.get());
            if (gravado.Tipo == tfErro) {
                Aborta(FRetDevolucao.GravacaoGuardaStatus, FRetDevolucao.GravacaoGuardaMsg,
                       "Erro ao gravar XML na Guarda: " + gravado.Mensagem + " [ValidaXML]");
                return;
            }
        } catch (const Exception& e) {
            // Step 7.
            if (pPasso == 1)
                Aborta(FRetDevolucao.GravacaoGuardaStatus, FRetDevolucao.GravacaoGuardaMsg,
                       std::string(e.what()) + " [ValidaXML]");
            else
                Aborta(FRetDevolucao.ValidacaoXMLStatus, FRetDevolucao.ValidacaoXMLMsg,
                       std::string(e.what()) + " [ValidaXML]");
            // Which pair receives an exception depends on the pass, not on the line that threw: in
            // pass 1 even an error raised while the XML is being built goes to the vault pair.
            return;
        }
    }
}

// Once a return fails, its failure stays in the pair and the run writes nothing, whatever later returns do.
void TServicoDevolucao::ReservaNumeracao() {
    // The loop goes on after a failure, and ReservaNumNot sets the shared pair to OK whenever it
    // succeeds. The local copy undoes that: if the first return fails and the second succeeds, the
    // second one's OK is replaced by the first one's message. A second failure does not replace
    // the first either.
    bool falhou = false;
    std::string status, mensagem;
    for (TDevolucao* devolucao : FListaDevolucao) {
        const std::string filial = devolucao->NotaDevolucao->Filial.Texto();
        // An unknown branch makes Emitente throw, and since there is no try block in this method
        // the exception goes to the caller instead of into the pair.
        const std::string cnpj = Emitente(filial).Documento;
        if (!GetMiddleware().Config()->getCfgEmpresa(cnpj))
            Aborta(FRetDevolucao.GravacaoGuardaStatus, FRetDevolucao.GravacaoGuardaMsg,
                   "Falta definir uma empresa para o CNPJ " + cnpj + " no Korvel Middleware. [ReservaNumeracao]");
        else
            ReservaNumNot(*devolucao);
        if (falhou) {
            FRetDevolucao.GravacaoGuardaStatus = status;
            FRetDevolucao.GravacaoGuardaMsg = mensagem;
        } else if (FRetDevolucao.GravacaoGuardaStatus == Aborte) {
            falhou = true;
            status = FRetDevolucao.GravacaoGuardaStatus;
            mensagem = FRetDevolucao.GravacaoGuardaMsg;
        }
    }
}

// Gets the next number for the return series of the branch, stores the vault record under it and
// then gives the number to the note. Its exceptions end in the vault pair, so ReservaNumeracao
// learns the outcome by reading the status.
void TServicoDevolucao::ReservaNumNot(TDevolucao& pDevolucao) {
    try {
        TDocEmitido& nota = *pDevolucao.NotaDevolucao;
        const std::string filial = nota.Filial.Texto();
        // Step 1.
        const std::string serie = Util()->GetSerieDevolucao(filial);
        if (serie.empty())
            throw TKorvelException("Série padrão para devolução não definida em KVConfig >> Outros >> Filiais >> "
                                   "Séries Padrão >> \"Para Devolução\" [ReservaNumNot]");
        // Step 2: in beta mode the beta issuer's CNPJ, read where DadosEmitente reads it.
        const std::string cnpj = VersaoBeta() ? Emitente(filial).Documento : Util()->CNPJ(filial);
        // Steps 3 and 4.
        auto guarda = Util()->GetNumNot(cnpj, filial, serie, nota.NumeroECF.Texto());
        const TRetorno r =
            FGuardaDAO->GravaGuarda(guarda->Codfil(), guarda->Numecf(), guarda->Codser(), guarda->Numnot, guarda.get());
        // Step 5.
        if (r.Tipo == tfErro) {
            Aborta(FRetDevolucao.GravacaoGuardaStatus, FRetDevolucao.GravacaoGuardaMsg,
                   r.Mensagem + " [ReservaNumNot]");
            return;
        }
        // The number reaches the note after the vault has accepted the record, so a refused write
        // leaves the note's previous number in place.
        nota.Documento = guarda->Numnot;
        FRetDevolucao.GravacaoGuardaStatus = Ok;
        FRetDevolucao.GravacaoGuardaMsg.clear();
    } catch (const Exception& e) {
        // Step 6.
        Aborta(FRetDevolucao.GravacaoGuardaStatus, FRetDevolucao.GravacaoGuardaMsg,
               std::string(e.what()) + " [ReservaNumNot]");
    }
}

void TServicoDevolucao::GravaNoLojane() {
    // Shared exit for errors that come back as a TRetorno: it records the message and calls
    // DesfazTransacao. It returns nothing, which allows "return falha(...)" in this void method.
    const auto falha = [this](const std::string& pMensagem) {
        Aborta(FRetDevolucao.GravacaoLojaneStatus, FRetDevolucao.GravacaoLojaneMsg, pMensagem + " [GravaNoLojane]");
        DesfazTransacao();
    };
    try {
        // With FCommitInterno off, the transaction belongs to the caller, and this method neither
        // starts nor commits one. The same flag guards the commit in step 6, so the two tests must
        // stay paired.
        if (FCommitInterno)
            FDB->StartTransaction();
        // Step 1.
        for (const auto& transacao : FListaTransacao) {
            const TRetorno r = FTransacaoSaveDAO->PersisteTransacao(*transacao, false);
            if (r.Tipo == tfErro)
                return falha(r.Mensagem);
        }
        // Step 2: the notes of shipment returns first.
        for (const bool remessas : {true, false})
            for (TDevolucao* devolucao : FListaDevolucao) {
                // The outer loop walks the list twice, with shipment returns accepted in the first
                // round and the others in the second. For a list of sale, shipment, sale the
                // writing order is second, first, third; inside each group the list order is kept.
                if (TServicoDevolucaoHelper::IsRemessa(*devolucao) != remessas)
                    continue;
                TDocEmitido& nota = *devolucao->NotaDevolucao;
                const TRetorno r = FDocEmitidoSaveDAO->PersisteDocumentoEmitido(nota, FDB->Configuracoes(),
                                                                                TransacaoDa(*devolucao), true);
                if (r.Tipo == tfErro)
                    return falha(r.Mensagem);
                // A number already in use is not a tfErro for the writer, so it needs its own
                // test; without it the run would go on without refusing the duplicate.
                if (r.Tipo == tfJaExiste)
                    return falha("Já existe uma nota número " + IntToStr(nota.Documento) + " na Filial " +
                                 nota.Filial.Texto() + " para a Série " + Trim(nota.SerieInterna.Texto()) +
                                 ". Verifique!");
            }
        // Step 3.
        if (const TRetorno r = AtualizaVinculoEstorno(); r.Tipo == tfErro)
            return falha(r.Mensagem);
        // Step 4.
        if (In_GeraFinanceiro) {
            if (const TRetorno r = FRecebimentoSaveDAO->PersisteRec(FListaRecebimentos); r.Tipo == tfErro)
                return falha(r.Mensagem);
            // The writer takes a plain list: the entries are lent to it and taken back.
            std::vector<std::unique_ptr<TContaCorrente>> entradas;
            // Extract hands over ownership from the front, so the entries keep their order in the
            // vector and again when they are added back.
            while (FListaContaCorrente.Count() > 0)
                entradas.push_back(FListaContaCorrente.Extract(0));
            try {
                FContaCorrenteSaveDAO->PersisteContaCorrente(entradas);
            } catch (...) {
                // The entries return to the list before the exception leaves; otherwise they would
                // be destroyed with the local vector and the list would stay empty.
                for (auto& e : entradas)
                    FListaContaCorrente.Add(std::move(e));
                throw;
            }
            for (auto& e : entradas)
                FListaContaCorrente.Add(std::move(e));
            FOperacaoSaveDAO->PersisteInsertOpe(FListaOperacoes);
        }
        // Step 5.
        for (TDevolucao* devolucao : FListaDevolucao)
            if (const TRetorno r = AtualizaSigNatOrigem(*devolucao); r.Tipo == tfErro)
                return falha(r.Mensagem);
        // Step 6.
        if (FCommitInterno)
            FDB->Commit();
        // OK is set after the commit, so an exception from Commit is reported as a failure and not
        // hidden by an earlier success.
        FRetDevolucao.GravacaoLojaneStatus = Ok;
        FRetDevolucao.GravacaoLojaneMsg.clear();
    } catch (const Exception& e) {
        Aborta(FRetDevolucao.GravacaoLojaneStatus, FRetDevolucao.GravacaoLojaneMsg,
               std::string(e.what()) + " [GravaNoLojane]");
        // Unlike a returned error, which ends the method normally with the status set, an
        // exception is recorded and then thrown again with status and message joined, so the
        // caller has to handle both forms.
        throw TKorvelException(FRetDevolucao.GravacaoLojaneStatus + " " + FRetDevolucao.GravacaoLojaneMsg);
    }
}

// Reversals and cancellation returns: the sale is marked reversed, then every item of it.
TRetorno TServicoDevolucao::AtualizaVinculoEstorno() {
    try {
        std::vector<const TDevolucao*> estornos;
        for (const TDevolucao* devolucao : FListaDevolucao)
            if (devolucao->TipoOperacao != TEnumDevolucaoTipoOperacao::dtoDevolucao)
                estornos.push_back(devolucao);
        // Ordinary returns leave the sale's reversal fields alone; a run made up of them ends here
        // before any query is created.
        if (estornos.empty())
            return {tfOk, {}};
        auto venda = TFuncoesUniDAC::CriaQuery(FDB->Conn());
        {
            // The inner block ends the life of the SQL builder before the query is prepared and
            // run. Each query is then built once and executed once per reversal with new
            // parameters.
            TSqlAdd sql(venda.get(), false);
            sql.Add("UPDATE KV_VEN SET FLGEST = 'C', FILEST = :FILEST, SEQEST = :SEQEST, ECFEST = :ECFEST, "
                    "IMPEST = 'I'");
            sql.Add(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
        }
        venda->SetAutoPrepare(true);
        auto itens = TFuncoesUniDAC::CriaQuery(FDB->Conn());
        {
            TSqlAdd sql(itens.get(), false);
            sql.Add("UPDATE KV_IVE SET ESTORN = 'T' WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
        }
        itens->SetAutoPrepare(true);
        for (const TDevolucao* devolucao : estornos) {
            const TDocEmitido& nota = *devolucao->NotaDevolucao;
            const TDocEmitido& origem = *VendaOrigem(*devolucao);
            // The three EST parameters point to the return note, while CODFIL and SEQUEN find the
            // original sale. Swapping the two sources would mark the return note's own record
            // instead of the sale.
            venda->ParamByName("FILEST").SetAsString(nota.Filial.Texto());
            venda->ParamByName("SEQEST").SetAsString(nota.Sequen.Texto());
            venda->ParamByName("ECFEST").SetAsString(nota.NumeroECF.Texto());
            venda->ParamByName("CODFIL").SetAsString(origem.Filial.Texto());
            venda->ParamByName("SEQUEN").SetAsString(origem.Sequen.Texto());
            venda->ExecSQL();
        }
        for (const TDevolucao* devolucao : estornos) {
            const TDocEmitido& origem = *VendaOrigem(*devolucao);
            itens->ParamByName("CODFIL").SetAsString(origem.Filial.Texto());
            itens->ParamByName("SEQUEN").SetAsString(origem.Sequen.Texto());
            itens->ExecSQL();
        }
        return {tfOk, {}};
    } catch (const std::exception& e) {
        // The error is returned, not thrown, so GravaNoLojane takes it through falha, which also
        // undoes the transaction.
        return {tfErro, std::string("Erro ao atualizar vínculo da nota estornada: ") + e.what()};
    }
}

TRetorno TServicoDevolucao::AtualizaSigNatOrigem(const TDevolucao& pDevolucao) {
    // One prefix serves both failure paths, the returned error and the exception, so the user
    // reads the same introduction in either case.
    const std::string prefixo = "Erro ao atualizar controle de alteração da nota de origem: ";
    try {
        const TRetorno r = FDocEmitidoSaveDAO->AtualizaSigNat(*VendaOrigem(pDevolucao));
        if (r.Tipo == tfErro)
            return {tfErro, prefixo + r.Mensagem};
        return {tfOk, {}};
    } catch (const std::exception& e) {
        return {tfErro, prefixo + e.what()};
    }
}

// Every note that fails keeps its message, one per line, so that a later success does not hide it.
void TServicoDevolucao::GeraXML(const std::vector<TDevolucao*>& pListaDevolucao) {
    // An empty list is treated as a mistake of the caller and throws, whereas a failed sending is
    // collected and reported through the pair.
    if (pListaDevolucao.empty())
        throw TKorvelException("Lista de devoluções está vazia [GeraXML]");
    std::string falhas;
    for (TDevolucao* devolucao : pListaDevolucao) {
        if (!devolucao->NotaDevolucao)
            throw TKorvelException("Documento da devolução está vazio [GeraXML]");
        // EnviaDocEmitido turns its own exceptions into a status, so one refused note does not
        // keep the next ones from being sent. The status must be read right after each call,
        // because the next call overwrites it.
        EnviaDocEmitido(*devolucao->NotaDevolucao);
        if (FRetDevolucao.GravacaoXMLStatus == Aborte)
            falhas += (falhas.empty() ? "" : "\r\n") + FRetDevolucao.GravacaoXMLMsg;
    }
    if (!falhas.empty()) {
        // The pair holds the result of the last note at this point. If notes one and three fail
        // and four succeeds, the OK of the fourth is replaced by the messages of one and three,
        // separated by a line break.
        FRetDevolucao.GravacaoXMLStatus = Aborte;
        FRetDevolucao.GravacaoXMLMsg = falhas;
    }
}

// Sends the XML already stored in the vault; nothing is generated here, so ValidaXML must have
// completed pass 1 for this note. The outcome is left in the GravacaoXML pair.
void TServicoDevolucao::EnviaDocEmitido(TDocEmitido& pNota) {
    GravaLog("TServicoDevolucao.EnviaDocEmitido - Inicio", true);
    try {
        // Step 1.
        const std::string filial = pNota.Filial.Texto();
        const TEnumMensageriaDfe mensageria = Util()->GetMensageriaDfe(filial);
        TNFeAPIImpl api;
        // Step 2.
        auto guarda = GuardaDaNota(pNota);
        if (!guarda)
            throw TKorvelException("Nota não localizada na guarda.");
        // Step 3.
        const std::string cnpj = Emitente(filial).Documento;
        auto resposta = api.AutenticaSEFAZ(Trim(filial), cnpj, Trim(pNota.NumeroECF.Texto()),
                                           Trim(pNota.SerieInterna.Texto()), pNota.Documento, guarda->XMLSefaz,
                                           guarda->XMLTransacao, TEnum::MensageriaDfeToInt(mensageria),
                                           Util()->GetPathNFeXML(filial), pNota.CanhotoNFe, "", true, true, "");
        // Step 4.
        const std::string controle = resposta->Controle().Msg;
        // The two messaging kinds prove success differently. This one has to show an authorisation
        // inside the returned content; without it the control message becomes the error text.
        if (mensageria == TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware) {
            const std::string conteudo = resposta->Conteudo().Str;
            if (TNFeHelper::XMLComAutorizacaoDeUso(conteudo)) {
                GravaLog(conteudo, true);
            } else {
                TNFeHelper::RetornoSefazOffLine(controle);
                GravaLog(controle, true);
                throw TKorvelException(controle);
            }
        } else if (mensageria == TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu) {
            // An answer that reports an error is a failure too, with or without the marker.
            if (UpperCase(controle).find(Aborte) != std::string::npos || resposta->Controle().Err) {
                GravaLog(controle, true);
                throw TKorvelException(controle);
            }
        }
        // Step 5.
        FRetDevolucao.GravacaoXMLStatus = Ok;
        FRetDevolucao.GravacaoXMLMsg.clear();
    } catch (const Exception& e) {
        Aborta(FRetDevolucao.GravacaoXMLStatus, FRetDevolucao.GravacaoXMLMsg,
               std::string("Não foi possível enviar o XML da NFe:") + e.what() + " [EnviaDocEmitido]");
    }
    GravaLog("TServicoDevolucao.EnviaDocEmitido - Fim", true);
}
