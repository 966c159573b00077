// Cancelling a sale already in KV_VEN: marked cancelled, or turned into a return of the whole document.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUDocEmitidoDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/edocs/nfe/KVUFabricaMensageriaDFe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUClientKorvelMiddlewareService.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUBloqueioSaveDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUCancelamento.h"
#include "shared/domain/KVUDevolucao.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/domain/KVUTransacao.h"
#include "shared/json/KVUAPIResult.h"

#include <string>

namespace {

// Decides in MarcaDocumentoCancelado whether the electronic status column FLGNFE is changed
// together with FLGEST.
bool Eletronico(TEnumModeloDocumento m) {
    return m == TEnumModeloDocumento::mdNFCe || m == TEnumModeloDocumento::mdNFe || m == TEnumModeloDocumento::mdCFeSAT;
}

} // namespace

// The exception boundary of the cancellation: the steps below report failure by raising, and the
// message gains the document's key here, such as [01-001-1-123-0] for branch, printer, series,
// number and restart counter. What a step added to pTransacao before failing stays there.
TRetorno TDocEmitidoSaveDAO::CancelaDocumentoEmitido(const TCancelamento& pCancelamento, TTransacao& pTransacao) {
    TRetorno r;
    try {
        Cancela(pCancelamento, pTransacao);
        r = {tfOk, {}};
    } catch (const std::exception& e) {
        r = {tfErro, "Erro ao cancelar Venda [" + pCancelamento.Filial + "-" + pCancelamento.ECF + "-" +
                         pCancelamento.Serie + "-" + pCancelamento.NumeroNota + "-" + IntToStr(pCancelamento.CRO) +
                         "]: " + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// First decides between marking the sale and returning it, then carries out one of the two. The
// decision rests on the type of the cancelled transaction and, for types other than coupon and
// pending receipt, on the answer from SEFAZ. marca starts false, so a case that leaves it alone
// ends as a return.
void TDocEmitidoSaveDAO::Cancela(const TCancelamento& pCancelamento, TTransacao& pTransacao) {
    const TEnumModeloDocumento modelo = TEnum::ModeloDocumentoFromCodigo(Util()->GetModeloNota(pCancelamento.Serie));
    bool marca = false;
    int cro = 0;
    std::unique_ptr<TDocEmitido> documento;
    switch (pCancelamento.TipoDaTransacaoCancelada) {
    case TEnumTipoTransacao::ttCupomFiscal:
        // Both conditions are needed: the transaction must be the cancellation of the last coupon
        // and the printer must have cancelled the sale. Otherwise the coupon is returned, and its
        // restart counter is kept to find it.
        marca = pTransacao.Tipo == TEnumTipoTransacao::ttCancelamentoUltimoCF &&
                pCancelamento.Situacao == TEnumSituacaoCancelamento::scVendaCanceladaNoECF;
        cro = pCancelamento.CRO;
        break;
    case TEnumTipoTransacao::ttRecebePendencia:
        // A pending receipt is marked without looking at the SEFAZ answer; it is later located by
        // its transaction and not by series and number.
        marca = true;
        break;
    default:
        switch (pCancelamento.Sefaz) {
        case TEnumCancelamentoSefaz::csAutenticado:
            marca = true;
            break;
        case TEnumCancelamentoSefaz::csNaoAutenticado:
            break;
        case TEnumCancelamentoSefaz::csDuvida:
            if (modelo == TEnumModeloDocumento::mdNFCe || modelo == TEnumModeloDocumento::mdNFe) {
                // The call also fills documento, so a false answer does not make the code below
                // load the same document again.
                marca = ConsultaDocumentoEmDuvida(pCancelamento, pTransacao, modelo, documento);
                break;
            }
            // A CF-e SAT in doubt leaves marca false and becomes a return; models other than
            // NFC-e, NF-e and CF-e SAT are refused.
            if (modelo != TEnumModeloDocumento::mdCFeSAT)
                throw TKorvelException("Cancelamento não disponível para esse modelo de documento (" +
                                       TEnum::ModeloDocumentoToCodigo(modelo) + ")");
            break;
        default:
            throw TKorvelException("Identificador inválido para a comunicação com SEFAZ");
        }
    }

    // Nothing is updated in KV_VEN on this path: the return is only queued in the transaction's
    // list, for the caller to process.
    if (!marca) {
        if (!documento)
            documento = CarregaDocumento(pTransacao.Filial, pTransacao.NumeroECF, pCancelamento.Serie,
                                         pCancelamento.NumeroNota, cro);
        pTransacao.ListaDevolucao.Add(PreparaDevolucao(pCancelamento, *documento, pTransacao, false));
        return;
    }

    const bool pendencia = pCancelamento.TipoDaTransacaoCancelada == TEnumTipoTransacao::ttRecebePendencia;
    // Must come before the customer update, whose subquery leaves out sales with FLGEST 'C'. It
    // raises when no row matches, so the customer is then left untouched.
    MarcaDocumentoCancelado(pCancelamento, modelo, pendencia, pTransacao);
    if (!pendencia) {
        // once the sale is marked, so that a cancelled sale is never the customer's last purchase
        auto q = CriaQuery();
        TSqlAdd sql(q.get(), false);
        // With sales on the 3rd and the 8th, cancelling the later one takes ULTCOM back to the
        // 3rd; with no other sale it becomes null. COALESCE keeps sales whose FLGEST is null,
        // since comparing null with 'C' would drop them.
        sql.Add("UPDATE KV_CLI SET ULTCOM = (SELECT MAX(DATHOR) FROM KV_VEN WHERE FILCLI = :FILCLI AND CODCLI = "
                ":CODCLI AND COALESCE(FLGEST, ' ') <> 'C') WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
        sql.SetParam("FILCLI", pCancelamento.Participante->FilCli);
        sql.SetParam("CODCLI", pCancelamento.Participante->CodCli);
        q->ExecSQL();
    }
}

namespace {

constexpr int StatusCancelada = 101;
constexpr int StatusCanceladaForaDoPrazo = 151;

// Branch 01 and sequence 123 give 010000000123. The sequence is trimmed before it is padded, so
// stored blanks do not change the key.
std::string SequenDoBloqueio(const TDocEmitido& pDocumento) {
    return pDocumento.Filial.Texto() + PreencheEsquerda(Trim(pDocumento.Sequen.Texto()), U'0', 10);
}

// The access key from the middleware vault, read on a connection of its own that is rolled back.
std::string ChaveDaGuarda(const TCancelamento& pCancelamento, const TTransacao& pTransacao) {
    const TIniMiddleware* ini = GetMiddleware().Ini();
    if (!ini)
        throw TKorvelException("Configurações locais do Middleware ainda não foram carregadas.");
    // The const_cast is there because GuardaLocal is called on a non-const object while Ini is
    // held through a const pointer.
    const TIniGuardaLocal& local = *const_cast<TIniMiddleware*>(ini)->GuardaLocal();
    auto conexao =
        TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, local.host, local.database, local.usuario, local.senha);
    auto dao = TFabricaMiddlewareDAO::GetGuardaDAO(conexao->TransacaoBancoDAO());
    std::unique_ptr<TGuarda> guarda;
    conexao->StartTransaction();
    try {
        // The vault is searched by numeric document number; text that is not a number is searched
        // as 0.
        guarda = dao->LoadGuarda(Trim(pTransacao.Filial), Trim(pTransacao.NumeroECF), Trim(pCancelamento.Serie),
                                 StrToIntDef(Trim(pCancelamento.NumeroNota), 0));
    } catch (...) {
        // The transaction is closed on this path too, and the plain throw passes the original
        // exception on with its type and message.
        conexao->Rollback();
        throw;
    }
    // Only a read was made, so there is nothing to commit. The rollback precedes the null test so
    // that the not-found exception also leaves a closed transaction; guarda is an owned object and
    // is still readable afterwards.
    conexao->Rollback();
    if (!guarda)
        throw TKorvelException("Nota não localizada na guarda!");
    return guarda->ChaveAcesso;
}

} // namespace

// Step 3 of the cancellation: true when the sale is to be marked cancelled; false when it becomes a return of
// pDocumento. A failed query locks the document on a back-office connection of its own and raises.
bool TDocEmitidoSaveDAO::ConsultaDocumentoEmDuvida(const TCancelamento& pCancelamento, TTransacao& pTransacao,
                                                   TEnumModeloDocumento pModelo,
                                                   std::unique_ptr<TDocEmitido>& pDocumento) {
    // 3.1
    auto mensageria = TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(
        TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware, "");
    const std::string cnpj = Util()->CNPJ(pTransacao.Filial);
    // Loaded before the query because both outcomes need it: the lock keys are built from its
    // branch and sequence, and Cancela turns it into a return when the answer is false.
    pDocumento =
        CarregaDocumento(pTransacao.Filial, pTransacao.NumeroECF, pCancelamento.Serie, pCancelamento.NumeroNota, 0);
    // 3.2
    std::string chave = Trim(pCancelamento.ChaveAutorizacao);
    // The vault is consulted only when the cancellation brings no access key of its own.
    if (chave.empty())
        chave = ChaveDaGuarda(pCancelamento, pTransacao);
    // 3.3
    mensageria->clearNFe();
    const TRetorno consulta = mensageria->ConsultaNota(cnpj, pModelo, chave, -1);
    // 3.4
    if (consulta.Tipo != tfOk) {
        // This branch always ends in an exception. The lock is written through a separate
        // connection so that its commit does not depend on the caller's transaction, which sees
        // the cancellation fail.
        const TCfgBancodeDados& banco = *GetMiddleware().Config()->BancodeDados.Get();
        auto conexao = TFabricaLojaneDAO::NewConexao(static_cast<TQualBanco>(banco.FTipo), banco.FHost, banco.FDatabase,
                                                     banco.FUsuario, banco.FSenha);
        TBloqueio bloqueio;
        // The leading 9 sets this lock apart from the plain key listed further down: branch 01 and
        // sequence 123 give 9010000000123 here and 010000000123 there.
        bloqueio.Chave = "9" + SequenDoBloqueio(*pDocumento);
        bloqueio.Data = Util()->GetAgora();
        bloqueio.Filial = pTransacao.Filial;
        bloqueio.ECF = pTransacao.NumeroECF;
        bloqueio.UsuarioNome = "Middleware";
        bloqueio.Observacao = "Cancelamento";
        bloqueio.IdTransacao = pTransacao.Id;
        TRetorno trava;
        conexao->StartTransaction();
        try {
            trava = TBloqueioSaveDAO(conexao->TransacaoBancoDAO()).BloqueiaComVerificacao(bloqueio);
        } catch (...) {
            // The connection is closed by hand on each path, so the exception case has to roll
            // back and disconnect before passing the error on.
            conexao->Rollback();
            conexao->Desconecta();
            throw;
        }
        // The lock is kept only when it was obtained. A refused lock is rolled back, and its
        // message then replaces that of the failed query in the exception.
        if (trava.Tipo == tfOk)
            conexao->Commit();
        else
            conexao->Rollback();
        conexao->Desconecta();
        throw TKorvelException(trava.Tipo == tfOk ? consulta.Mensagem : trava.Mensagem);
    }
    // 3.5
    const int status = mensageria->GetStatusConsulta();
    // Recorded before the status is examined, so the transaction lists this lock whether the sale
    // is marked or returned. Only the key is filled in.
    auto emUso = std::make_unique<TBloqueio>();
    emUso->Chave = SequenDoBloqueio(*pDocumento);
    pTransacao.ListaBloqueios.push_back(std::move(emUso));
    // A note already cancelled, in time or late, needs no further request and the sale is just
    // marked. Any other status leads to the cancellation request below.
    if (status == StatusCancelada || status == StatusCanceladaForaDoPrazo)
        return true;
    try {
        // Inside the try on purpose of the fallback: failing to get the connection data or to
        // create the client also turns the sale into a return, as a refused request does.
        TClientKorvelMiddlewareService cliente(Util()->GetDadosConexaoMiddleware(pDocumento->Filial.Texto()));
        std::string xmlCancelamento, xmlNota;
        int cStat = 0;
        cliente.CancelarNFeSefazMiddleware(
            pDocumento->Filial.Texto(), cnpj, pDocumento->NumeroECF.Texto(), pDocumento->SerieInterna.Texto(),
            pDocumento->Documento, pCancelamento.Observacao, Util()->GetAgora(), xmlCancelamento, xmlNota, cStat);
        // Reached when the request raised nothing; the sale is then marked cancelled.
        return true;
    } catch (const std::exception& e) {
        // Cancelled nowhere: the sale becomes a return.
        GravaLog(e.what(), true);
        return false;
    }
}

std::unique_ptr<TDocEmitido> TDocEmitidoSaveDAO::CarregaDocumento(const std::string& pFilial, const std::string& pECF,
                                                                  const std::string& pSerie,
                                                                  const std::string& pNumeroNota, int pCRO) {
    auto dao = TFabricaLojaneDAO::NewDocEmitido(DB);
    auto documento = dao->CarregaDocumentoEmitido(pFilial, pECF, pSerie, pNumeroNota, pCRO, true, false, true, true);
    // Turns a missing document into an exception, so callers can dereference the result without a
    // test.
    if (!documento)
        throw TKorvelException("Documento não encontrado.");
    return documento;
}

std::unique_ptr<TDevolucao> TDocEmitidoSaveDAO::PreparaDevolucao(const TCancelamento& pCancelamento,
                                                                 const TDocEmitido& pDocumento,
                                                                 const TTransacao& pTransacao, bool pEstorno) {
    (void)pTransacao;
    try {
        // This key joins branch and sequence as stored, without the trimming and zero padding of
        // the lock key.
        const std::string chave = pDocumento.Filial.Texto() + pDocumento.Sequen.Texto();
        auto devolucao = std::make_unique<TDevolucao>(chave);
        devolucao->MotivoObrigatorio = false;
        devolucao->MotivoChave = 0;
        devolucao->PerComissaoParcelas = Currency();
        devolucao->PerComissaoEntrada = Currency();
        // Cancela passes false, so its returns carry the cancellation type; the reversal type is
        // for callers that ask for it.
        devolucao->TipoOperacao =
            pEstorno ? TEnumDevolucaoTipoOperacao::dtoEstorno : TEnumDevolucaoTipoOperacao::dtoDevolucaoCancelamento;

        // The cancellation must have a participant, as it is dereferenced without a test. The
        // customer of the return comes from here and not from the loaded document.
        const TParceiro& participante = *pCancelamento.Participante;
        auto parceiro = std::make_unique<TParceiro>();
        parceiro->Documento = participante.Documento;
        parceiro->RazaoSocial = participante.RazaoSocial;
        parceiro->eMail = participante.eMail;
        // Only the first address is carried over, with its phone and alternative keys; a
        // participant without addresses gives a customer without one.
        if (participante.EnderecoList().Count() > 0) {
            const TEndereco& origem = *participante.EnderecoList()[0];
            auto copia = std::make_unique<TEndereco>(origem.Chave);
            copia->SetDDD(origem.DDD());
            copia->SetTelefone(origem.Telefone());
            // Created even when the source address has no alternative key, so the copy always has
            // such an object, at its default values in that case.
            auto chaveCheckout = std::make_unique<TParceiroChaveCheckout>();
            if (const TParceiroChaveCheckout* alternativa = origem.ChaveAlternativaParceiro()) {
                chaveCheckout->Filial = alternativa->Filial;
                chaveCheckout->NumeroECF = alternativa->NumeroECF;
            }
            copia->SetChaveAlternativaParceiro(std::move(chaveCheckout));
            copia->ChaveAlternativaEndereco = origem.ChaveAlternativaEndereco;
            parceiro->EnderecoList().Add(std::move(copia));
        }
        // Ownership passes to the return here, so parceiro must not be used afterwards.
        devolucao->AssumeParceiroTrn(std::move(parceiro));

        for (const auto& item : *pDocumento.Itens()) {
            // The line key is the document key followed by the item number: 010000000123 and item
            // 2 give 0100000001232.
            auto linha = std::make_unique<TDevolucaoItem>(chave + IntToStr(item->NumeroItem));
            linha->FilialDocOrigem = pDocumento.Filial.Texto();
            linha->SequenDocOrigem = pDocumento.Sequen.Texto();
            linha->NumiteDocOrigem = item->NumeroItem;
            // The packaging quantity wins when it is positive: 2 packages with a quantity of 24
            // return 2, while 0 packages return 24. The whole item is returned in either case.
            linha->QtdDevolver = item->EmbQtd > Currency() ? item->EmbQtd : item->Quantidade;
            devolucao->Itens.Add(std::move(linha));
        }
        return devolucao;
    } catch (const std::exception& e) {
        // Adds its own context before CancelaDocumentoEmitido adds the sale key, so the final
        // message names both the sale and this step.
        throw TKorvelException(std::string("Erro ao criar a devolução: ") + e.what() + " [PreparaDevolucao]");
    }
}

// The statement is assembled from optional parts, and the parameters further down repeat the same
// conditions. A condition changed in one place must be changed in the other, or a parameter is
// left unbound or has no place in the text.
void TDocEmitidoSaveDAO::MarcaDocumentoCancelado(const TCancelamento& pCancelamento, TEnumModeloDocumento pModelo,
                                                 bool pPorTransacao, const TTransacao& pTransacao) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_VEN SET FLGEST = 'C', FILUSU = :FILUSU, CODUSU = :CODUSU, MOTCAN = :MOTCAN,");
    sql.Add(" PROCAN = :PROCAN, DATCAN = :DATCAN");
    if (pModelo == TEnumModeloDocumento::mdCFeSAT)
        sql.Add(", CHVCAN = :CHVCAN, SATCAN = :SATCAN");
    if (Eletronico(pModelo))
        sql.Add(", FLGNFE = '3'");
    sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF");
    // By transaction, the sale is found through the KV_LID row of the cancelled transaction at
    // this branch, printer and installation. Otherwise the document's own key is used, restart
    // counter included.
    if (pPorTransacao)
        sql.Add(" AND TRN_ID = (SELECT LID.TRN_ID FROM KV_LID LID WHERE LID.CODFIL = :CODFIL AND LID.NUMECF = "
                ":NUMECF AND LID.INSTAL = :INSTAL AND LID.VQ7_ID = :VQ7_ID)");
    else
        sql.Add(" AND CODSER = :CODSER AND NUMNOT = :NUMNOT AND CNT_RO = :CNT_RO");
    sql.SetParam("FILUSU", pCancelamento.Usuario->GetFilial());
    sql.SetParam("CODUSU", pCancelamento.Usuario->GetCodigo());
    sql.SetParam("MOTCAN", pCancelamento.Observacao);
    sql.SetParam("PROCAN", pCancelamento.ProtocoloDeCancelamento);
    sql.SetParam("DATCAN", pCancelamento.DataHoraDeCancelamento, true);
    if (pModelo == TEnumModeloDocumento::mdCFeSAT) {
        sql.SetParam("CHVCAN", pCancelamento.ChaveAcessoCancelamento);
        sql.SetParam("SATCAN", IntToStr(pCancelamento.NumeroCFeSATCancelamento));
    }
    sql.SetParam("CODFIL", pCancelamento.Filial);
    sql.SetParam("NUMECF", pCancelamento.ECF);
    if (pPorTransacao) {
        sql.SetParam("INSTAL", pTransacao.NumeroInstalacao);
        sql.SetParam("VQ7_ID", static_cast<long long>(pCancelamento.IdTransacaoCancelada));
    } else {
        // Padded in the same way as the key in ExisteDocumentoEmitido: series 1 becomes 1 and a
        // space, and number 123 gets three leading spaces. Unpadded values could miss the stored
        // row.
        sql.SetParam("CODSER", PreencheDireita(pCancelamento.Serie, U' ', 2));
        sql.SetParam("NUMNOT", PreencheEsquerda(pCancelamento.NumeroNota, U' ', 6));
        sql.SetParam("CNT_RO", pCancelamento.CRO);
    }
    q->ExecSQL();
    // An update that matches nothing is no database error, so it is tested here. The exception
    // becomes the tfErro of CancelaDocumentoEmitido instead of a cancellation reported as done.
    if (q->RowsAffected() == 0)
        throw TKorvelException("Cancelamento no banco de dados não atualizou nenhum registro. Operação cancelada!");
}
