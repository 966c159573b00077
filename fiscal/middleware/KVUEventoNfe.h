#pragma once

#include "fiscal/middleware/KVUGuarda.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"

#include <memory>
#include <string>

// An event sent to the tax authority about an authorised NF-e, such as a correction letter (a row of
// evento), with the vault row of its document. Everything starts empty, the flags false.
class TEventoNfe : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Id = 0;
    // The identifier in the store that created the event (equal to Id there).
    int IdReplicacao = 0;
    int CStat = 0;
    std::string Motivo;
    std::string Correcao;
    TDateTime DataInclusao;
    TDateTime DataAtualizacao;
    // The vault row of the document; created empty on first read when missing.
    TGuarda* Guarda();
    void SetObjGuarda(std::unique_ptr<TGuarda> Value) { FGuarda = std::move(Value); }
    int Contagem = 0;
    std::string XMLEvento;
    std::string MensagemErro;
    bool OK = false;
    bool Exportado = false;
    bool IsOwner = false;
    // Set while the record is written as a replica received from another store; never stored.
    bool Replicacao = false;
    int Lock = 0;

private:
    std::unique_ptr<TGuarda> FGuarda;
};

using TListaEventoNfe = TKorvelList<TEventoNfe>;
