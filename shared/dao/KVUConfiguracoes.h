/*
 * Carries the back-office settings as plain public fields whose defaults hold until something
 * fills them. TConexaoLojaneBancoDAO::Configuracoes copies part of them from KV_CFG and leaves the
 * others, such as the version and e-mail fields, untouched.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUConta.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// The back-office settings (KV_CFG) that the tax engine and the document writers read.
class TConfiguracoes : public TKorvelObject {
public:
    // The account is created here so that the loader can write through contaTrn without a null
    // test, and it starts with the null type until one is read.
    TConfiguracoes() : contaTrn(std::make_unique<TConta>()) { contaTrn->Tipo = TEnumTipoConta::ttfNulo; }

    int CodigoNatureza = 0;
    std::unique_ptr<TConta> contaTrn;
    double VersaoHomologacao = 0;
    double VersaoProducao = 0;
    char DetalheHomologacao = '\0';
    char DetalheProducao = '\0';
    char RegraAtualizacao = '\0';
    int ReleaseHomologacao = 0;
    int ReleaseProducao = 0;
    std::string EmailDe;
    std::string EmailPara;
    std::string ChaveParceiroVendaConsumidor;
    bool TransporteMercadoriasICMS = false;
    bool RecebeParcelaDevolucao = false;
    bool ForcaConsumidorFinal = false;
    bool PermiteRevendaSemIE = false;
    Currency PercIPITransferencias;
    Currency PercPartilhaICMSDestino;
    Currency PercIPITransfAtacadista;
    // The only flag that starts true: it stays on when KV_CFG has no row, but a row holding
    // anything other than "T" turns it off.
    bool DestacaSTDadosAdicionais = true;
    bool MajorarBaseICMSProprioPart = false;
    bool ZerarBaseICMSTransfProdTrib = false;
    bool SomarIPINoCalcCreditoICMS = false;
    Currency AliqTransfEstICMS;
};
