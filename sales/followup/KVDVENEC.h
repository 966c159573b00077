#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <vector>

class TDbConnection;

// The online-shop sales control's filters; a filter counts only while checked.
struct TFiltrosECommerce {
    bool Codigo = false;
    std::string CodFil, NumPed;
    bool PedidoEm = false;
    TDateTime PedidoDe, PedidoAte;
    bool Enviado = false;
    TDateTime EnviadoDe, EnviadoAte;
    bool Situacao = false;
    std::string CodSituacao;
    bool TipoRecebimento = false;
    std::string CodTipoRecebimento;
    int Ordenacao = 0; // "Pedido Em", "Código do Rastreamento", "Situação da DAV", "Enviado ao Cliente"
};

struct TValidacaoECommerce {
    std::string Aviso;
    std::string Foco;
    bool Nenhuma = false;
};
TValidacaoECommerce ValidaFiltros(const TFiltrosECommerce& pFiltros);

// The online-shop situations a row stored in pSituacao may take: itself and those of its cycle.
std::vector<std::string> SituacoesPermitidas(const std::string& pSituacao);

// The data module of the online-shop sales control: the DAVs of the shop with their receipts and invoices, the
// look-up of the online-shop situations and the write of the shipping columns.
class TdmVenECo {
public:
    explicit TdmVenECo(TDbConnection* pConexao = nullptr);

    TDbDataSet qr_Vendas;
    TDbDataSet qr_DomFLGECO, qr_DomFLGEST;
    TKORVELUpdateSQL up_Vendas;

    void MontaPesquisa(const TFiltrosECommerce& pFiltros);
    // The situation look-up restricted to the targets of the current row's stored situation.
    void AbreSituacoes();
    // The changed rows written, one update per DAV, in a transaction; false when changed rows of one DAV differ in
    // the written columns (pRecusa then holds the text, nothing is written) or when the write failed (shown by the
    // dataset's update-error handler, the changes kept in the result).
    bool Grava(std::string& pRecusa);

    TDbConnection& Conexao() const { return conexao_; }
    std::vector<TDataSet*> DataSets() { return {&qr_Vendas, &qr_DomFLGECO, &qr_DomFLGEST}; }

private:
    TDbConnection& conexao_;
    std::vector<std::string> permitidas_;
};

// The application's instance (registered on first use when the start-up has not).
TdmVenECo& dmVenECo();
void RegistraModuloVenECo();
