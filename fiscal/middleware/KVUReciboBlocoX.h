#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

class TFiscoReducaoZGuarda;
class TFiscoEstoqueGuarda;
class TRetEnvBlocoX;
class TRetTransmitirBlocoX;
class TRetConsultaArquivoBlocoX;
class TRetCancelarBlocoX;
class TRetReprocessarBlocoX;

// The receipt the state's Bloco X service gives for a sent reduction Z or stock file.
class TReciboBlocoX : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Numero;
    TEnumCodigoProcessamentoBlocoX CodigoProcessamento =
        TEnumCodigoProcessamentoBlocoX::TEnumCodigoProcessamentoBlocoX_NaoDefinido;
    std::string MensagemProcessamento;
    TEnumCodigoOperacaoBlocoX CodigoOperacao = TEnumCodigoOperacaoBlocoX::TEnumCodigoOperacaoBlocoX_NaoDefinido;
    std::string MensagemOperacao;
    std::string Mensagem;
    std::string XML;
    std::string Tipo;
    std::string Versao;
    std::string Filial;
    std::string NumeroECF;
    int ContadorReducaoZ = 0;
    int ContadorReinicioOperacao = 0;
    TDateTime DataEstoque;
    // The stored file the receipt belongs to; not owned.
    TFiscoReducaoZGuarda* FiscoReducaoZ = nullptr;
    TFiscoEstoqueGuarda* FiscoEstoque = nullptr;
};

using TListaReciboBlocoX = TKorvelList<TReciboBlocoX>;

class TReciboBlocoXHelper {
public:
    // A new receipt from the service's answer; a missing answer raises.
    static std::unique_ptr<TReciboBlocoX> fromACBrRetEnvBlocoX(const TRetEnvBlocoX* pRet);
    static std::unique_ptr<TReciboBlocoX> fromACBrRetTransmitirBlocoX(const TRetTransmitirBlocoX* pRet);
    static std::unique_ptr<TReciboBlocoX> fromACBrRetConsultaArquivoBlocoX(const TRetConsultaArquivoBlocoX* pRet);
    static std::unique_ptr<TReciboBlocoX> fromACBrRetCancelarBlocoX(const TRetCancelarBlocoX* pRet);
    static std::unique_ptr<TReciboBlocoX> fromACBrRetReprocessarBlocoX(const TRetReprocessarBlocoX* pRet);

    // The service's part of the receipt; nothing when either is missing.
    static void CopyDataReciboBlocoX(const TReciboBlocoX* pOrigem, TReciboBlocoX* pDestino);

    // JSON null for a missing receipt or list.
    static TJSONValue toJSON(const TReciboBlocoX* pRecibo);
    static TJSONValue toJSONChave(const TReciboBlocoX* pRecibo);
    static TJSONValue toListJSON(const TListaReciboBlocoX* pLista);
    // Nothing for a missing object; ListaFromJSON also when "Recibos" is missing.
    static std::unique_ptr<TReciboBlocoX> fromJSON(const TJSONValue* pJsonObj);
    static std::unique_ptr<TListaReciboBlocoX> ListaFromJSON(const TJSONValue* pJsonObj);
};
