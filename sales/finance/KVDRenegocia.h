#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"
#include "sales/finance/CondicoesRenegociacao.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <vector>

class TDbConnection;

// Sums of the instalments to renegotiate: value (VLRPAR), updated (JUROS) and base (VLRBASE).
struct TSomasRenegociacao {
    double Valor = 0, Atualizado = 0, Base = 0;
};

// The data module of the renegotiation, on the main connection "Geral": the customer's open sales and
// instalments, the ones to renegotiate, the plans with their working columns and the new schedule.
class TdmRenegocia {
public:
    explicit TdmRenegocia(TDbConnection* pConexao = nullptr);

    TDbDataSet qrClientes, qrVendas, qrParcelas, qrRenegocia, qrItens, qrPlanos, qrApos, qr_VenApos, qr_ProxVen,
        qrGeral;
    TKORVELUpdateSQL UpdRenegocia, UpdApos, up_VenApos, UpdVendas, UpdPlanos;

    std::vector<TDataSet*> DataSets() {
        return {&qrClientes, &qrVendas, &qrParcelas, &qrRenegocia, &qrItens,
                &qrPlanos,   &qrApos,   &qr_VenApos, &qr_ProxVen,  &qrGeral};
    }
    TDbConnection& Conexao();
    void UsaConexao(TDbConnection* pConexao) { conexao_ = pConexao; }

    // The customer's name and open sales; false (the sales closed) when there are none. Then the open
    // instalments and items; the instalments to renegotiate and the plans closed.
    bool AbreCliente(const std::string& pFilCli, const std::string& pCodCli);
    // The instalments of the ticked sales; false (closed) when none is ticked.
    bool FiltraParcelasSelecionadas();
    // PERCENTUAL of every sale: its share of the ticked sales' VLRLIQ, to 4 decimals.
    void CalculaPercentualVenda();
    // Sums over the instalments to renegotiate (the footer of "&3 - A Renegociar").
    TSomasRenegociacao SomasRenegociacao();
    // Every plan row with its total and default conditions at today's date; false when there is no plan.
    bool PreparaPlanos(const TSomasRenegociacao& pSomas, TDateTime pHoje);
    // The plan of the current row of qrPlanos.
    static TPlanoRenegociacao PlanoDaLinha(TDataSet& pPlanos);
    static TCondicoes CondicoesDaLinha(TDataSet& pPlanos);
    // VLRBASE of every instalment to renegotiate: its share of the plan's base by its updated value.
    void DistribuiValorBase(double pBasePlano, double pSomaAtualizada);
    // The new schedule of the current plan row into qrApos; the sale key stays empty until the save makes it.
    void MontaSituacaoApos(TDateTime pAgora);
    void Fecha();

private:
    void AbreParaCliente(TDbDataSet& pQuery, const std::string& pFilCli, const std::string& pCodCli);
    TDbConnection* conexao_;
    std::string filCli_, codCli_;
};

TdmRenegocia& dmRenegocia();
void RegistraModuloRenegocia();
