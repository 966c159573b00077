/*
 * Writes the reduction Z document as XML: the establishment, the PAF-ECF data, the ECF with its
 * counters and totals, then each partial totaliser with its goods and services. The data come from
 * this object's fields, except those of the ECF, which the component holds. Saving to a file
 * generates the document anew first, so later changes to the fields are picked up.
 */
#include "fiscal/paf/blocox/ACBrBlocoX_ReducaoZ.h"

#include "fiscal/paf/blocox/ACBrBlocoX.h"

void TACBrBlocoX_ReducaoZ::GerarXML(bool Assinar) {
    Iniciar();
    TXMLWriter& g = Gerador();
    g.Declaration();
    g.OpenGroup("ReducaoZ");
    g.Attribute("Versao", "1.0");
    g.OpenGroup("Mensagem");
    GerarEstabelecimento();
    GerarPafEcf();
    g.OpenGroup("Ecf");
    // Read from the component that ACBrBlocoX() returns, so the ECF's number must be set there
    // before this runs.
    g.Value("NumeroFabricacao", ACBrBlocoX()->ECF().NumeroFabricacao);
    g.OpenGroup("DadosReducaoZ");
    g.Date("DataReferencia", DataReferencia);
    g.DateTime("DataHoraEmissao", DhEmissaoReducaoZ);
    g.Integer("CRZ", CRZ, 4);
    // The last argument is the width: 9 under cecfICMS0909 and 6 otherwise, while CRZ and CRO keep
    // 4 and 3.
    g.Integer("COO", COO, ConvenioECF == TACBrBlocoX_ConvenioECF::cecfICMS0909 ? 9 : 6);
    g.Integer("CRO", CRO, 3);
    g.Digits("VendaBrutaDiaria", VendaBrutaDiaria, 14);
    g.Digits("GT", GT, 18);
    if (!TotalizadoresParciais.Empty()) {
        g.OpenGroup("TotalizadoresParciais");
        for (const auto& t : TotalizadoresParciais) {
            g.OpenGroup("TotalizadorParcial");
            g.Value("Nome", t->Identificacao);
            g.Amount("Valor", t->Valor, "0.00");
            // Opened even when the totaliser has neither goods nor services; goods come first,
            // then services.
            g.OpenGroup("ProdutosServicos");
            for (const auto& p : t->Produtos)
                GerarProduto(*p);
            for (const auto& s : t->Servicos)
                GerarServico(*s);
            g.CloseGroup(); // ProdutosServicos
            g.CloseGroup(); // TotalizadorParcial
        }
        g.CloseGroup(); // TotalizadoresParciais
    }
    g.CloseAll(); // DadosReducaoZ, Ecf, Mensagem, ReducaoZ
    Finalizar("ReducaoZ", Assinar);
}

// Unlike the stock document, this passes the quantity on with its sign and writes no tax
// situation, rate or IPPT. It must run while ProdutosServicos is open, since it adds to the shared
// writer's current group.
void TACBrBlocoX_ReducaoZ::GerarProduto(const TACBrBlocoX_Produto& pProduto) {
    TXMLWriter& g = Gerador();
    g.OpenGroup("Produto");
    g.Value("Descricao", pProduto.Descricao);
    g.Value("CodigoGTIN", pProduto.Codigo.CodigoGTIN);
    g.Value("CodigoCEST", pProduto.Codigo.CodigoCEST);
    g.Value("CodigoNCMSH", pProduto.Codigo.CodigoNCMSH);
    g.Value("CodigoProprio", pProduto.Codigo.CodigoProprio);
    g.Amount("Quantidade", pProduto.Quantidade, "0.000");
    g.Value("Unidade", pProduto.Unidade);
    g.Amount("ValorDesconto", pProduto.ValorDesconto, "0.00");
    g.Amount("ValorAcrescimo", pProduto.ValorAcrescimo, "0.00");
    g.Amount("ValorCancelamento", pProduto.ValorCancelamento, "0.00");
    g.Amount("ValorTotalLiquido", pProduto.ValorTotalLiquido, "0.00");
    g.CloseGroup();
}

// A service has the same fields as a product by inheritance, but of its codes only CodigoProprio
// is written.
void TACBrBlocoX_ReducaoZ::GerarServico(const TACBrBlocoX_Servico& pServico) {
    TXMLWriter& g = Gerador();
    g.OpenGroup("Servico");
    g.Value("Descricao", pServico.Descricao);
    g.Value("CodigoProprio", pServico.Codigo.CodigoProprio);
    g.Amount("Quantidade", pServico.Quantidade, "0.000");
    g.Value("Unidade", pServico.Unidade);
    g.Amount("ValorDesconto", pServico.ValorDesconto, "0.00");
    g.Amount("ValorAcrescimo", pServico.ValorAcrescimo, "0.00");
    g.Amount("ValorCancelamento", pServico.ValorCancelamento, "0.00");
    g.Amount("ValorTotalLiquido", pServico.ValorTotalLiquido, "0.00");
    g.CloseGroup();
}

void TACBrBlocoX_ReducaoZ::SaveToFile(const std::string& AXmlFileName, bool AAssinar) {
    GerarXML(AAssinar);
    GravarArquivo(AXmlFileName);
}
