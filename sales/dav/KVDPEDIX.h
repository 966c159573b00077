#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "sales/foundation/KVUUpSQL.h"

#include <functional>
#include <string>
#include <vector>

// The DAV screen's data module: the cached datasets of the DAV tables with their update objects, the work
// queries and the read-only look-ups, and the routines that rebuild the header, items and tasks queries.
class TdmPedix {
public:
    explicit TdmPedix(TDbConnection* pConexao);
    TdmPedix(const TdmPedix&) = delete;
    TdmPedix& operator=(const TdmPedix&) = delete;

    TDbConnection& Conexao() { return *conexao_; }

    // Cached datasets and their update objects.
    TDbDataSet qr_Pedido, qr_Item, qr_Servicos, qr_Tarefas, qr_Parcelas, qr_SrvAdicionais, qr_IORXDET, qr_BSC, qr_CSC,
        qrPro, qrSug, qr_Plano;
    TKORVELUpdateSQL upPedido, upItem, up_Servicos, up_Tarefas, upParcelas, up_SrvAdicionais, up_IORXDET, upBSC, upCSC,
        upPro, upSug, up_Plano;

    // Work queries whose text the routines set; qr_UsoGeral, qr_UsoGeral2 and qr_ind_cli hold cached edits.
    TDbDataSet qr_UsoGeral, qr_UsoGeral2, qr_ind_cli, qrGeral, qr_SomaPmc, qrSaldoSugestao, qr_rct;

    // Read-only datasets. The pricing routines give qr_PrecoVenda, qr_Promocao and qr_TotVndCpm their text at each
    // use; the last line of qrDuracao is its product condition, which the pre-save check replaces with the DAV's cells.
    TDbDataSet qr_CFG, qr_fil, qu_Serie, qr_TabPre, qr_Estoque, qr_amb, qr_Esp, qr_Cliente, qrIndica, qr_Transp,
        qr_Endereco, qr_EndFat, qr_endcob, qr_Endereco_sem_usa_nf, qr_EndCob_sem_Usa_Nf, qr_EndFat_sem_Usa_Nf,
        Enderecos, qrContatos, qrParentes, qr_ValidaPlaca, qr_Log, qr_MultVendedor, qr_DocFis, qrEquip, qr_Detalhe,
        qr_PrecoVenda, qr_Promocao, qr_PesquisaDes, qr_KITXGRA, qr_ITIXGRAXSC, qr_TotVndCpm, qr_RXF, qr_IUF, qrNSU,
        qrDuracao, qr_Dfre, qr_FRP, qrImagem;
    // The product detail of every cell of a kit's or a tint formula's components, read at once.
    TDbDataSet qr_DetalheCelulas;
    // What the DAV may take of a cell (ObtemSaldoKit), asked for every position and quantity change: one query,
    // planned once per session.
    TDbQuery qr_SaldoKit;
    // qr_SaldoKit on pConexao.
    TDbQuery& SaldoKit(TDbConnection& pConexao);

    // Every dataset of the module (the start-up binds their error events).
    std::vector<TDataSet*> DataSets();

    // Set by the DAV screen: its trace line (method, step) and the detaching (false) and re-attaching (true)
    // of the items grid's cell-change and row-change handlers. Unset, nothing happens.
    std::function<void(const std::string& pMetodo, const std::string& pPasso)> OnLogPedido;
    std::function<void(bool pLigar)> OnEventosGradeItem;

    // Header of a DAV; an empty header (no row) for a new DAV.
    void AbreQueryPedido(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed);
    void AbreQueryPedidoSimples();
    // Tasks of a service DAV; with an empty NumPed, an empty query of the same shape.
    void AbreQueryTarefas(const std::string& FilPed, const std::string& TipPed, const std::string& NumPed);
    // Product items of a DAV for a price table and the tax context of branch DCodFil, sorted by Ordem
    // ("IOR.NUMITE"); Vazio gives no row. Opens the item details afterwards.
    void AbreQueryItens(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                        const std::string& FilPre, const std::string& CodPre, const std::string& DCodFil,
                        const std::string& Ordem, bool Vazio);
    // Detail rows of the DAV's kit and tint items.
    void AbreQueryDetalheItem(const std::string& CodFil, const std::string& TipPed, int CodPre,
                              const std::string& FilPre, const std::string& DCodFil, const std::string& NumPed);
    void AbreQueryEndereco(const std::string& FilCli, const std::string& CodCli);
    void AbreQueryEndCob(const std::string& FilCli, const std::string& CodCli);
    void AbreQueryEndFat(const std::string& FilCli, const std::string& CodCli);
    void DefineFormatosPedido();
    void DefineFormatosItem();
    // Gross weight of the items that are delivered and not cancelled, into the header's PESBRU_ENT.
    void CalculaPesoEntrega();

private:
    // The parts of the construction.
    void LigaGravacoes();
    void DefineSelecoesPedido();
    void DefineSelecoesCliente();
    void DefineSelecoesProdutos();
    void Log(const std::string& pMetodo, const std::string& pPasso);
    void AbreEndereco(TDbDataSet& pQuery, const std::string& FilCli, const std::string& CodCli);

    TDbConnection* conexao_;
};

// The one instance, on dmGeral().Db.
TdmPedix& dmPedix();
// Drops the instance, so that the next dmPedix() makes a fresh one. The program keeps its one module for the whole
// run; a test program, whose cases share one process, gives each case a fresh module (with no DAV screen open).
void RecriaDmPedix();

// Registers TdmPedix with the application's form registry.
void RegistraModulosDav();
