/*
 * Plain record of text values with no logic of its own. The members come in pairs, one CF and one
 * Rev value for each operation, first the Dentro group and then the Fora group. Each string starts
 * empty, so a reader must expect values that were never set.
 */
#pragma once

#include <string>

// Product-specific middle digits of the CFOP (CF: final consumer, Rev: reseller;
// Dentro: within the state, Fora: across states).
class TImpostosNaturezaProduto {
public:
    std::string CfopCompraCFDentro, CfopCompraRevDentro;
    std::string CfopDevVendaCFDentro, CfopDevVendaRevDentro;
    std::string CfopDevCompraCFDentro, CfopDevCompraRevDentro;
    std::string CfopEntradaTransfCFDentro, CfopEntradaTransfRevDentro;
    std::string CfopConsumoCFDentro, CfopConsumoRevDentro;
    std::string CfopSaidaTransfCFDentro, CfopSaidaTransfRevDentro;
    std::string CfopVendaCFDentro, CfopVendaRevDentro;
    std::string CfopCompraCFFora, CfopCompraRevFora;
    std::string CfopDevVendaCFFora, CfopDevVendaRevFora;
    std::string CfopDevCompraCFFora, CfopDevCompraRevFora;
    // Spelled EntrTransf here but EntradaTransf in the Dentro group.
    std::string CfopEntrTransfCFFora, CfopEntrTransfRevFora;
    std::string CfopConsumoCFFora, CfopConsumoRevFora;
    std::string CfopSaidaTranfCFFora, CfopSaidaTranfRevFora;
    std::string CfopVendaCFFora, CfopVendaRevFora;
};
