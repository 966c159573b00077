#pragma once

#include "platform/rtl/Currency.h"
#include "shared/tax/KVUImpostosRevisao.h"

#include <string>

// Settings of a tax calculation.
class TImpostosConfiguracoes {
public:
    const std::string& ChaveParceiroVendaAoConsumidor() const { return FChaveParceiroVendaAoConsumidor; }
    // A blank key is refused with a message and the previous key stays.
    void SetChaveParceiroVendaAoConsumidor(const std::string& pValor);

    bool TransporteMercadoriasICMS = true;
    int NumeroCasasDecimais = 4;
    bool CreditaICMSDevolucao = false;
    bool ValidaCodEnquadramentoIPI = false;
    bool ValidaCEST = false;
    double PercPartilhaICMSDestino = 0;
    double PercIPITransferencias = 90;
    double PercIPITransfAtacadista = 90;
    bool PermiteRevendaSemIE = false;
    bool ForcaConsumidorFinal = false;
    bool DestacaSTDadosAdicionais = true;
    bool MajorarBaseICMSProprioPart = false;
    bool ZerarBaseICMSTransfProdTrib = false;
    bool SomarIPINoCalcCreditoICMS = false;
    Currency AliqTransfEstICMS;
    Currency AliqICMSImportacao;
    Currency PercDiferimentoImportacao;
    std::string TTD_NFImp;

    // The older revision has no check here.
    bool Valida(TRevisaoImpostos pRevisao = TRevisaoImpostos::Atual) const;

private:
    std::string FChaveParceiroVendaAoConsumidor;
};
