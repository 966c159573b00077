// The return service run over the returns of a checkout transaction.
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUServicoDevolucao.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDevolucao.h"
#include "shared/domain/KVUTransacao.h"

#include <string>

// Runs the return service once over a list of returns from a checkout transaction and hands the
// resulting note to that transaction. The service's inputs are filled from the middleware's local
// settings, the transaction and the first return; its outputs are read only after Devolve has run.
// A status other than "OK" is thrown and caught here like other standard exceptions, so the caller
// gets a logged tfErro result. An empty list is checked before the try block and reaches the
// caller as an exception instead.
TRetorno TDocEmitidoSaveDAO::DevolveDocumentoEmitido(TKorvelList<TDevolucao>& pListaDevolucao, TTransacao& pTransacao,
                                                     TEnumOperacaoServicoLojane pTipo) {
    TServicoDevolucao servico(DB, &pListaDevolucao);
    if (pListaDevolucao.Count() == 0)
        throw TKorvelException("Lista de devoluções está vazia [DevolveDocumentoEmitido]");
    // The first return supplies the reason settings for the whole run, and its key names the sale
    // in the error text, so it is fetched before the try block where the catch can still see it.
    TDevolucao* primeira = pListaDevolucao[0];
    TRetorno r;
    try {
        // Step 1.
        const TIniMiddleware* ini = GetMiddleware().Ini();
        if (!ini)
            throw TKorvelException("Configurações locais do Middleware ainda não foram carregadas.");
        servico.In_GuardaLocal = *const_cast<TIniMiddleware*>(ini)->GuardaLocal();
        servico.In_BancodeDados = *GetMiddleware().Config()->BancodeDados.Get();
        servico.In_Devolucao = primeira;
        servico.In_FilialEmissao = pTransacao.Filial;
        servico.In_ECFEmissao = pTransacao.NumeroECF;
        if (pTransacao.Usuario) {
            servico.In_FilialUsuario = pTransacao.Usuario->GetFilial();
            // The user code is padded on the left to three characters: "7" becomes two spaces and
            // "7".
            servico.In_CodigoUsuario = PreencheEsquerda(pTransacao.Usuario->GetCodigo(), U' ', 3);
        }
        servico.In_MotivoObrigatorio = primeira->MotivoObrigatorio;
        servico.In_MotivoDevolucaoChave = primeira->MotivoChave;
        servico.In_DevolverVinculos = false;
        servico.In_GeraFinanceiro = false;
        servico.In_ControleAlteracao = TEnumControleAlteracaoDev::caTabelaLock;
        servico.In_Transacao = &pTransacao;

        // Step 2.
        servico.Devolve(pTipo);
        const TRetServicoDevolucao& retorno = servico.Out_RetornoDevolucao();
        if (retorno.Retorno != "OK") {
            std::string mensagem;
            const struct {
                const char* Rotulo;
                const std::string& Texto;
            } partes[] = {{"RETORNO", retorno.Retorno},
                          {"GRAVACAOGUARDA", retorno.GravacaoGuardaMsg},
                          {"GRAVACAOLOJANE", retorno.GravacaoLojaneMsg},
                          {"VALIDACAOXML", retorno.ValidacaoXMLMsg},
                          {"GRAVACAOXML", retorno.GravacaoXMLMsg}};
            // Empty parts are skipped, so the message lists only the stages that reported
            // something.
            for (const auto& p : partes)
                if (!p.Texto.empty())
                    mensagem += std::string("\r\n - ") + p.Rotulo + ": " + p.Texto;
            throw TKorvelException(mensagem);
        }
        // Step 3: the transaction keeps the note, which outlives the service.
        const TDocEmitido* nota = nullptr;
        // When several returns qualify, the last one decides the note.
        for (const TDevolucao* devolucao : servico.Out_ListaDevolucao())
            if (devolucao->Itens.Count() > 0 && !TServicoDevolucaoHelper::IsRemessa(*devolucao))
                nota = devolucao->NotaDevolucao;
        if (nota) {
            // A released note passes into the transaction's ownership; otherwise the transaction
            // only points at it.
            if (auto propria = servico.LiberaNota(nota))
                pTransacao.AssumeDocEmitido(std::move(propria));
            else
                pTransacao.DocEmitido = const_cast<TDocEmitido*>(nota);
        }
        r = {tfOk, {}};
    } catch (const std::exception& e) {
        r = {tfErro, "Erro ao devolver a venda " + primeira->Chave + ": " + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}
