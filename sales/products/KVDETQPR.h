#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TDbConnection;
class TSqlAdd;

// The selection modes of the label screen, by their item index in "Seleção".
enum TModoEtiqueta : int {
    meCompra = 0,
    meReajusteProgramado = 1,
    meReajusteEfetivado = 2,
    meVenda = 3,
    meDav = 4,
    meCadastro = 5,
    meNenhuma = 6,
};

// What one search of the label screen reads: each switch is on when its value is not empty (the screen leaves the
// value empty when its box is unticked or its input disabled). Every value reaches the statement as a parameter,
// the validity conditions excepted.
struct TFiltrosEtiquetas {
    int Modo = meCompra;
    // quantity: Q, the buttons ticked and the stock marker ("0" or empty)
    int Quantidade = 0;
    bool Comprada = false, Informada = true;
    std::string MarcadorEstoque;
    // "Somente Filial"; the login branch (stock location)
    std::string Filial, FilialLogin;
    // the two price tables (T1, T2)
    std::string FilialTabela1, FilialTabela2;
    int CodigoTabela1 = 0, CodigoTabela2 = 0;
    TDateTime Inicio, Fim;
    int TipoReferencia = 0;
    int Ordenacao = 0;
    // page "Produtos"
    std::string FilialProduto, CodigoProduto, FilialProdutor, CodigoProdutor, Departamento, Classe[4],
        ReferenciaBasica, NomeInicia, NomeContem, EspecificacaoInicia, EspecificacaoContem, MarcaInicia, MarcaContem;
    // issued invoice and nature
    std::string NfFilial, NfSerie, NfEcf, NfNumero, Natureza;
    // purchase invoice
    std::string CompraFilial, CompraFilialFornecedor, CompraFornecedor, CompraSerie, CompraSubSerie, CompraNumero;
    // DAV
    std::string DavFilial, DavNumero;
    // promotions: branch, "Sem Filial Cadastrada", the validity conditions and "Exceto"
    std::string FilialPromocao;
    bool SemFilialPromocao = false;
    std::vector<std::string> Validade;
    bool ExcetoValidade = false;
    // "Somente do Formato" (a TD_ETI code)
    std::string Formato;

    bool CodigoProdutoLigado() const { return !CodigoProduto.empty(); }
    bool ProdutorLigado() const { return !FilialProdutor.empty() && !CodigoProdutor.empty(); }
    bool AlgumaClasse() const;
    bool AlgumaCompra() const;
    bool AlgumDav() const { return !DavFilial.empty() || !DavNumero.empty(); }
    // None of the fourteen filters of page "Produtos".
    bool FaltaFiltroCadastro() const;
};

// Composes the label rows' statement of the mode into pSql, without its sorting clause.
void MontaSelecaoEtiquetas(TSqlAdd& pSql, const TFiltrosEtiquetas& pFiltros);
// The sorting clause of a code of the sorting list in a mode; empty when it adds none.
std::string OrdenacaoEtiquetas(int pCodigo, int pModo);

// The label screen's data module: the label rows (in memory, never written back), the print set, the class names,
// the configured price table, the price tables and the look-ups of producer, product and supplier.
class TdmEtiquetasProd {
public:
    explicit TdmEtiquetasProd(TDbConnection* pConexao = nullptr);

    TDbConnection* Conexao;
    TDbDataSet DinProduto, qrImpressao, qr_CFG, qrConfig, qrCabecGrid, qrTabelaPrecos, qrTabelaSegundoPreco, Marca,
        qr_Produto, qrCliente;

    std::vector<TDataSet*> DataSets() {
        return {&DinProduto, &qrImpressao,          &qr_CFG, &qrConfig,   &qrCabecGrid,
                &qrTabelaPrecos, &qrTabelaSegundoPreco, &Marca,  &qr_Produto, &qrCliente};
    }
};

TdmEtiquetasProd& dmEtiquetasProd();
void RegistraModuloEtiquetasProd();
