#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbConnection.h"
#include "platform/report/ReportPipeline.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/Variant.h"
#include "sales/foundation/KVUCaracterizacao.h"

#include <functional>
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
    std::string FilialProduto, CodigoProduto, FilialProdutor, CodigoProdutor, Departamento, Classe[4], ReferenciaBasica,
        NomeInicia, NomeContem, EspecificacaoInicia, EspecificacaoContem, MarcaInicia, MarcaContem;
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

// The print rows: each label row's values in the print set's columns and its number of labels. Print row n (from
// 0) is a copy of the label row whose running total of labels first passes n, so that a label row of millions of
// labels takes the room of one.
class TConjuntoImpressao {
public:
    void Limpa();
    void DefineColunas(std::vector<std::string> pColunas);
    void Adiciona(std::vector<Variant> pValores, long long pCopias);
    const std::vector<std::string>& Colunas() const { return colunas_; }
    long long RecordCount() const { return total_; }
    // Column index of a name (case ignored); -1 when none.
    int Coluna(const std::string& pNome) const;
    // The label row of print row n and the copy number of n in it (from 1).
    size_t LinhaDe(long long n, long long* pCopia = nullptr) const;
    const Variant& Valor(long long n, int pColuna) const;
    size_t Linhas() const { return valores_.size(); }

private:
    std::vector<std::string> colunas_;
    std::vector<std::vector<Variant>> valores_;
    std::vector<long long> acumulado_;
    long long total_ = 0;
};

// The label report's pipeline over the print rows; every move tells the data module (the characterisations).
class TPipelineEtiquetas final : public TReportPipeline {
public:
    TPipelineEtiquetas(std::string pNome, const TConjuntoImpressao& pConjunto, TDataSet& pColunas,
                       std::function<void()> pAoMover)
        : TReportPipeline(std::move(pNome)), c_(pConjunto), colunas_(pColunas), aoMover_(std::move(pAoMover)) {}
    void First() override;
    void Next() override;
    void Prior() override;
    void Last();
    bool Eof() const override { return eof_; }
    bool IsEmpty() const override { return c_.RecordCount() == 0; }
    Variant Value(const std::string& field) override;
    TFieldType FieldType(const std::string& field) override;
    std::string DisplayText(const std::string& field) override;
    std::string Bytes(const std::string& field) override;
    long long RecNo() const { return atual_ + 1; }

private:
    int Coluna(const std::string& field) const;
    void Moveu();

    const TConjuntoImpressao& c_;
    TDataSet& colunas_;
    std::function<void()> aoMover_;
    long long atual_ = 0;
    bool eof_ = false;
};

// The label screen's data module: the label rows (in memory, never written back), the print set, the class names,
// the configured price table, the price tables and the look-ups of producer, product and supplier.
class TdmEtiquetasProd {
public:
    explicit TdmEtiquetasProd(TDbConnection* pConexao = nullptr);

    // The print rows from the label rows: n rows a label row (n the whole part of QTDETI; none for 0 or less),
    // VLRUNT = PRECOV / FATCON when FATCON > 0. The print set opens empty on the print connection first.
    void MontaImpressao();
    // Points the print connection at the login's database and connects it.
    void ConectaImpressao();
    void DesconectaImpressao();
    // The characterisations of print row n (the pipeline's current row), as the printing screen's lists name them.
    void qrImpressaoAfterScroll(long long n, const TListasCaracterizacao& pCaracterizacoes);
    // The label row of a typed reference: by grade reference, basic reference or EAN, with the login branch's
    // location; true when found.
    bool CarregaReferencia(const std::string& pReferencia, const std::string& pFilial);

    TDbConnection* Conexao;
    // the print connection "impressao", connected for one print only
    TDbConnection db_Impressao;
    TDbDataSet DinProduto, qrImpressao, qr_CFG, qrConfig, qrCabecGrid, qrTabelaPrecos, qrTabelaSegundoPreco, Marca,
        qr_Produto, qrCliente, DinReferencia, qr_CaracterizacaoPro, qr_CaracterizacaoGra, qr_CaracterizacaoCli,
        qr_CaracterizacaoEnd;
    TConjuntoImpressao Impressao;
    // off while the print rows are built
    bool AfterScrollLigado = true;

    std::vector<TDataSet*> DataSets() {
        return {&DinProduto,
                &qrImpressao,
                &qr_CFG,
                &qrConfig,
                &qrCabecGrid,
                &qrTabelaPrecos,
                &qrTabelaSegundoPreco,
                &Marca,
                &qr_Produto,
                &qrCliente,
                &DinReferencia,
                &qr_CaracterizacaoPro,
                &qr_CaracterizacaoGra,
                &qr_CaracterizacaoCli,
                &qr_CaracterizacaoEnd};
    }
};

TdmEtiquetasProd& dmEtiquetasProd();
void RegistraModuloEtiquetasProd();
