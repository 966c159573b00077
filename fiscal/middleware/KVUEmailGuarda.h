#pragma once

#include "fiscal/middleware/KVUEmailAnexo.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// A mail about a document, queued in the middleware store (a row of email, its attachments in
// emailanexo), with the vault row of the document.
class TEmailGuarda : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Id = 0;
    // The identifier in the store that created the mail.
    int IdReplicacao = 0;
    std::string CNPJ;
    TDateTime DataInclusao;
    TDateTime DataAtualizacao;
    std::string De;
    std::string Para;
    std::string Assunto;
    std::string Mensagem;
    std::string MensagemErro;
    TEnumEmailSituacao Situacao = TEnumEmailSituacao::esPendente;
    // The vault row of the document (Id 0 when there is none); created on first read when missing.
    TGuarda* Guarda();
    void SetObjGuarda(std::unique_ptr<TGuarda> Value) { FGuarda = std::move(Value); }
    bool Exportado = false;
    bool IsOwner = true;
    // Set while the record is written as a replica received from another store; never stored.
    bool Replicacao = false;
    int Lock = 0;
    // None unless given or read.
    std::unique_ptr<TListaEmailAnexo> Anexos;

private:
    std::unique_ptr<TGuarda> FGuarda;
};

using TListaEmailGuarda = TKorvelList<TEmailGuarda>;
