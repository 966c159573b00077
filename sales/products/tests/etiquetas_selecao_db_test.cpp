// The label rows' statements on the demo rows of the labels: every mode opens, values only as parameters, the
// label quantity per mode and quantity choice, the two purchases of one reference, the validity lines.
#include "platform/rtl/TDateTime.h"
#include "sales/products/KVDETQPR.h"
#include "sales/products/tests/ProdutosTesteBanco.h"
#include "shared/db/KVUSQLAD.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using korvel::test::ProdutosBanco;

class EtiquetasSelecao : public ProdutosBanco {
protected:
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("SELECT carrega_demo_etiquetas()");
    }

    // The inputs a user leaves at the screen's defaults: today, both price tables 001/1, "Informada" 0.
    static TFiltrosEtiquetas Padrao(int pModo) {
        TFiltrosEtiquetas f;
        f.Modo = pModo;
        f.FilialLogin = "001";
        f.FilialTabela1 = f.FilialTabela2 = "001";
        f.CodigoTabela1 = f.CodigoTabela2 = 1;
        const double hoje = std::floor(Now().Val);
        f.Inicio = TDateTime(hoje);
        f.Fim = TDateTime(hoje + 86399.999 / 86400.0);
        return f;
    }

    // The rows of a selection: reference (and document, in mode 0) to QTDETI.
    std::multimap<std::string, double> Abre(const TFiltrosEtiquetas& f, std::string* pTexto = nullptr) {
        TDbDataSet d(&dmGeral().Db);
        TSqlAdd sql(&d.Query(), false);
        MontaSelecaoEtiquetas(sql, f);
        if (pTexto)
            *pTexto = d.SQL().Text();
        d.Open();
        std::multimap<std::string, double> linhas;
        for (d.First(); !d.Eof(); d.Next())
            linhas.emplace(d.FieldByName("REFPRO").AsString(), d.FieldByName("QTDETI").AsFloat());
        return linhas;
    }
};

TEST_F(EtiquetasSelecao, EveryModeOpensAndTypedValuesStayOutOfTheText) {
    const std::string hostil = "X'%--";
    for (int modo = meCompra; modo <= meNenhuma; ++modo) {
        SCOPED_TRACE(modo);
        TFiltrosEtiquetas f = Padrao(modo);
        f.Filial = "001";
        f.NomeInicia = f.NomeContem = f.EspecificacaoInicia = f.EspecificacaoContem = hostil;
        f.MarcaInicia = f.MarcaContem = f.ReferenciaBasica = hostil;
        f.FilialProdutor = "001";
        f.CodigoProdutor = hostil;
        f.Departamento = f.Classe[0] = f.Classe[3] = hostil;
        f.FilialProduto = "001";
        f.CodigoProduto = hostil;
        f.CompraNumero = f.CompraSerie = f.CompraFornecedor = hostil;
        f.NfNumero = f.NfSerie = hostil;
        f.DavNumero = hostil;
        f.FilialPromocao = "001";
        f.Formato = "1";
        f.TipoReferencia = 1;
        f.Validade = {"CPM3.DATINI >= TO_DATE('01/01/2026','DD/MM/YYYY')"};
        std::string texto;
        EXPECT_NO_THROW(Abre(f, &texto));
        EXPECT_EQ(texto.find("X'"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("%--"), std::string::npos);
        // the typical inputs of each mode find rows (mode 6 none without a product)
        TFiltrosEtiquetas t = Padrao(modo);
        if (modo == meCadastro)
            t.ReferenciaBasica = "REG";
        if (modo == meDav)
            t.DavNumero = "00001234";
        const auto linhas = Abre(t);
        EXPECT_EQ(linhas.empty(), modo == meNenhuma) << modo;
    }
}

TEST_F(EtiquetasSelecao, LabelQuantityPerModeAndQuantityChoice) {
    struct Caso {
        const char* Prova;
        int Modo, Q;
        bool Comprada, Informada;
        const char* Marcador;
        const char* Referencia;
        std::vector<double> Esperado;
    };
    // REG-BR-M: bought 6 and 2 in two purchases, stock 3; REG-PR-M: bought 4, stock 10 + 1 reserved, sold 2
    const Caso casos[] = {
        {"mode 0, Informada 0: the smaller of purchased and stock", meCompra, 0, false, true, "", "REG-BR-M", {2, 3}},
        {"mode 0, Informada 5: 5", meCompra, 5, false, true, "", "REG-BR-M", {5, 5}},
        {"mode 0, Menor valor 5: at most 5 and the purchased", meCompra, 5, false, false, "", "REG-BR-M", {2, 5}},
        {"mode 0, Comprada: the purchased quantity", meCompra, 0, true, true, "", "REG-BR-M", {2, 6}},
        {"mode 0, Até saldo: stock plus reserved", meCompra, 0, false, false, "0", "REG-PR-M", {11}},
        {"mode 3, Até saldo: stock plus reserved", meVenda, 0, false, false, "0", "REG-PR-M", {11}},
        {"mode 3, Informada 0: the smaller of sold and stock", meVenda, 0, false, true, "", "REG-PR-M", {2}},
        {"mode 1, 0: stock whatever the marker", meReajusteProgramado, 0, false, true, "", "REG-BR-M", {3}},
        {"mode 2, 0 with the marker: stock", meReajusteEfetivado, 0, false, false, "0", "REG-PR-M", {11}},
        {"mode 4: the DAV items' quantity", meDav, 7, false, true, "", "REG-BR-M", {2}},
        {"mode 5, 0: 1", meCadastro, 0, false, true, "", "REG-BR-M", {1}},
        {"mode 5, 4: 4", meCadastro, 4, false, true, "", "REG-BR-M", {4}},
        {"mode 6: 1", meNenhuma, 5, false, true, "", "REG-BR-M", {1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Prova);
        TFiltrosEtiquetas f = Padrao(c.Modo);
        f.Quantidade = c.Q;
        f.Comprada = c.Comprada;
        f.Informada = c.Informada;
        f.MarcadorEstoque = c.Marcador;
        if (c.Modo >= meCadastro) {
            f.FilialProduto = "001";
            f.CodigoProduto = "000880";
        }
        if (c.Modo == meDav)
            f.DavNumero = "00001234";
        const auto linhas = Abre(f);
        std::vector<double> q;
        for (auto [i, fim] = linhas.equal_range(c.Referencia); i != fim; ++i)
            q.push_back(i->second);
        std::sort(q.begin(), q.end());
        EXPECT_EQ(q, c.Esperado);
    }
}

TEST_F(EtiquetasSelecao, ValidityLinesPromotionBranchAndBranchRestriction) {
    TFiltrosEtiquetas f = Padrao(meCadastro);
    f.ReferenciaBasica = "REG";
    const std::string janeiro = "(CPM3.DATINI >= TO_DATE('01/01/2026','DD/MM/YYYY') AND CPM3.DATINI <= "
                                "TO_DATE('31/01/2026 23:59:59','DD/MM/YYYY HH24:MI:SS'))";
    f.Validade = {janeiro};
    EXPECT_EQ(Abre(f).count("REG-BR-M"), 1u);
    // June's promotion lies outside January: "Exceto" lets the cell qualify
    f.ExcetoValidade = true;
    EXPECT_EQ(Abre(f).count("REG-BR-M"), 1u);
    // only January's promotion is of no branch: with "Sem Filial Cadastrada" and "Exceto" nothing of BR-M is left
    f.SemFilialPromocao = true;
    EXPECT_EQ(Abre(f).count("REG-BR-M"), 0u);
    // no branch restriction composes no branch condition
    TFiltrosEtiquetas g = Padrao(meCompra);
    std::string texto;
    Abre(g, &texto);
    EXPECT_EQ(texto.find(":FILIAL"), std::string::npos);
    g.Filial = "002";
    Abre(g, &texto);
    EXPECT_NE(texto.find(":FILIAL"), std::string::npos);
    EXPECT_TRUE(Abre(g).empty());
}

TEST_F(EtiquetasSelecao, SortingClausesOpenInTheirModes) {
    for (int modo : {meCompra, meDav, meCadastro})
        for (int codigo = 0; codigo <= 6; ++codigo) {
            SCOPED_TRACE(std::to_string(modo) + "/" + std::to_string(codigo));
            TFiltrosEtiquetas f = Padrao(modo);
            f.ReferenciaBasica = "REG";
            TDbDataSet d(&dmGeral().Db);
            TSqlAdd sql(&d.Query(), false);
            MontaSelecaoEtiquetas(sql, f);
            sql.Add(OrdenacaoEtiquetas(codigo, modo));
            EXPECT_NO_THROW(d.Open());
        }
    EXPECT_EQ(OrdenacaoEtiquetas(2, meVenda), "");
}

} // namespace
