#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <vector>

class TDbConnection;

// The data module of the goods separation: the separation rows of a DAV, an invoice or a replenishment order
// (one column list for the three), the look-ups of a load and the writes of each count.
class TdmSeparacaoMer {
public:
    explicit TdmSeparacaoMer(TDbConnection* pConexao = nullptr);

    TDbConnection& Conexao() { return *conexao_; }

    // The rows: cached updates, the modify statement writes FLGEST alone.
    TDbDataSet qr_ItemVolumePed, qr_ItemVolumeNota, qr_ItemVolumeRep;
    // Whether the document has goods items at all.
    TDbDataSet qr_ItemPedido, qr_ItemNota, qr_ItemReposicao;
    TDbDataSet qr_NomeUsu, qr_PedFaturado, qr_PedSeparado, qr_RepSeparado, qr_cli, qrConfig;
    TDbDataSet qr_Nota;       // CODFIL, SEQUEN of an invoice by branch, ECF, series and number
    TDbDataSet qr_EstadoPed;  // FLGEST of a DAV (DocumentoAberto)
    TDbDataSet qr_ItensNovos; // DAV items without a row
    TDbDataSet qr_atualiza, qr_atualiza_conferido;
    // ObtemReferencia's look-up, asked for every code read: kept with its text, prepared once per session.
    TDbQuery qr_Referencia;

    std::vector<TDataSet*> DataSets() { return {&qr_ItemVolumePed, &qr_ItemVolumeNota, &qr_ItemVolumeRep}; }
    // Closes every query of the module.
    void FechaTudo();

    // The statements of the three row queries (the tests compare them with the raw statement).
    static std::string SqlItemVolumePed();
    static std::string SqlItemVolumeNota();
    static std::string SqlItemVolumeRep();
    // ObtemReferencia's statement, one parameter :CODIGO.
    static std::string SqlReferencia();

private:
    void PreparaLinhas(TDbDataSet& pLinhas, TKORVELUpdateSQL& pAtualizacao, const std::string& pSql,
                       const char* pColunasVinculo, const char* pParametrosVinculo);

    TDbConnection* conexao_;
    TKORVELUpdateSQL up_ItemVolumePed, up_ItemVolumeNota, up_ItemVolumeRep;
};

void RegistraModuloSeparacaoMer();
// The program's instance (on the main window's shared connection).
TdmSeparacaoMer& dmSeparacaoMer();
