#pragma once

#include "fiscal/middleware/KVUGuardaNFSe.h"
#include "fiscal/middleware/KVUGuardaSAT.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUMensagemJson.h"

#include <memory>
#include <string>

// What became of a key sent earlier whose outcome was unknown when the note was issued again under another
// key; stored as one character.
enum class TSituacaoChaveDuvida : char {
    Nenhuma = 0,
    Pendente = 'P',           // to be queried at the normal service
    NaoAutorizada = 'N',      // the state does not hold it authorised: nothing more to do
    Cancelada = 'C',          // it was authorised and was cancelled by an event
    CancelamentoFalhou = 'F', // it was authorised and its cancellation was refused
};

// One electronic fiscal document of the vault (a row of guarda). Its key is the row identifier as
// text when read from the store, empty otherwise. It owns its SAT, NFS-e and message objects, each
// created on first read when missing.
class TGuarda : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Id = 0;
    std::string CNPJ;
    const std::string& Codfil() const noexcept { return FCodfil; }
    void SetCodfil(const std::string& Value);
    const std::string& Numecf() const noexcept { return FNumecf; }
    void SetNumecf(const std::string& Value);
    const std::string& Codser() const noexcept { return FCodser; }
    void SetCodser(const std::string& Value);
    int Numnot = 0;
    std::string XMLSefaz;
    TDateTime DataInclusao;
    TDateTime DataAtualizacao;
    TDateTime DataContingencia;
    TDateTime DataEnvio;
    TEnumSituacaoGuarda Situacao = TEnumSituacaoGuarda::sgNaoProcessado;
    std::string Mensagem;
    TEnumModeloDocumento ModeloFiscal = TEnumModeloDocumento::mdVazio;
    TEnumOperacaoGuarda Operacao = TEnumOperacaoGuarda::ogNaoDefinido;
    std::string XMLTransacao;
    std::string XMLCancelamento;
    std::string ChaveAcesso;
    std::string Protocolo;
    TGuardaSAT* SAT();
    TMensagemJson* MensagemJson();
    bool Exportado = false;
    bool Propria = true;
    // Set while the record is written as a replica received from another store; never stored.
    bool Replicacao = false;
    bool Imprimiu = false;
    TEnumMensageriaDfe Mensageria = TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware;
    std::string XMLSefazAuxiliar;
    int Lock = 0;
    std::string Canhoto;
    TDateTime DataAutorizacao;
    std::string ProtocoloCancelamento;
    TDateTime DataCancelamento;
    bool ImpressaoAutomatica = true;
    std::string Lote;
    TGuardaNFSe* NFSe();
    // The stored printer only for NF-e and NFS-e; empty for any other model.
    std::string Impressora() const;
    void SetImpressora(const std::string& Value) { FImpressora = Value; }
    bool ExportadoTabFis = false;
    std::string EmailPara;
    std::string Recibo;
    // The earlier key in doubt (the normal-issue key of a note issued again in contingency), its note as sent
    // (with the state's protocol once found authorised) and the cancellation event of it.
    std::string ChaveDuvida;
    TSituacaoChaveDuvida SituacaoDuvida = TSituacaoChaveDuvida::Nenhuma;
    std::string XMLDuvida;
    std::string XMLCancelamentoDuvida;

    void SetObjSAT(std::unique_ptr<TGuardaSAT> Value) { FSAT = std::move(Value); }
    void SetObjNFSe(std::unique_ptr<TGuardaNFSe> Value) { FNFSe = std::move(Value); }
    void SetObjMensagemJson(std::unique_ptr<TMensagemJson> Value) { FMensagemJson = std::move(Value); }

private:
    std::string FCodfil;
    std::string FNumecf;
    std::string FCodser;
    std::string FImpressora;
    std::unique_ptr<TGuardaSAT> FSAT;
    std::unique_ptr<TGuardaNFSe> FNFSe;
    std::unique_ptr<TMensagemJson> FMensagemJson;
};

using TListaGuarda = TKorvelList<TGuarda>;
