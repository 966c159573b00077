#pragma once

#include "fiscal/middleware/KVUGuarda.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// A range of NF-e or NFC-e numbers voided at the tax authority (a row of inutilizacao), with the vault
// row of the voided document. Its key is the row identifier as text when read from the store, the
// answer's protocol when read from the authority's answer.
class TInutilizacao : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Id = 0;
    std::string Filial; // carried in JSON only
    std::string CNPJ;
    int Serie = 0;
    int NumIni = 0;
    int NumFim = 0;
    int CStat = 0;
    std::string Motivo;
    std::string Justificativa;
    TDateTime DataInclusao;
    TDateTime DataAtualizacao;
    TDateTime DataInutilizacao;
    std::string Protocolo;
    std::string FilialVenda;
    std::string SequenVenda;
    // The vault row of the voided document (Id 0 when there is none); created on first read when missing.
    TGuarda* Guarda();
    void SetObjGuarda(std::unique_ptr<TGuarda> Value) { FGuarda = std::move(Value); }
    int Contagem = 0;
    bool Exportado = false;
    bool IsOwner = true;
    // Set while the record is written as a replica received from another store; never stored.
    bool Replicacao = false;
    int Lock = 0;
    TEnumAmbienteSEFAZ AmbienteSEFAZ = TEnumAmbienteSEFAZ::amProducao;
    std::string XML;
    TEnumModeloDocumento ModeloFiscal = TEnumModeloDocumento::mdVazio;
    bool ExportadoLojane = false;

private:
    std::unique_ptr<TGuarda> FGuarda;
};

using TListaInutilizacao = TKorvelList<TInutilizacao>;
