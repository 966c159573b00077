/*
 * Writes the stock document as XML: the establishment, the PAF-ECF data, the reference date and
 * one Produto per item, in a fixed element order. Saving to a file generates the document anew
 * from the current fields, so the caller fills the date and the products and then makes one call.
 */
#include "fiscal/paf/blocox/ACBrBlocoX_Estoque.h"

#include <cmath>

void TACBrBlocoX_Estoque::GerarXML(bool Assinar) {
    Iniciar();
    TXMLWriter& g = Gerador();
    g.Declaration();
    g.OpenGroup("Estoque");
    g.Attribute("Versao", "1.0");
    g.OpenGroup("Mensagem");
    GerarEstabelecimento();
    GerarPafEcf();
    g.OpenGroup("DadosEstoque");
    g.Date("DataReferencia", DataReferencia);
    // With no products the Produtos group is left out, not written empty.
    if (!Produtos.Empty()) {
        g.OpenGroup("Produtos");
        for (const auto& item : Produtos) {
            const TACBrBlocoX_Produto& p = *item;
            g.OpenGroup("Produto");
            g.Value("Descricao", p.Descricao);
            g.Value("CodigoGTIN", p.Codigo.CodigoGTIN);
            g.Value("CodigoCEST", p.Codigo.CodigoCEST);
            g.Value("CodigoNCMSH", p.Codigo.CodigoNCMSH);
            g.Value("CodigoProprio", p.Codigo.CodigoProprio);
            // The sign moves out of the number: -2.5 is passed on as 2.5 here and shows as
            // Negativo in SituacaoEstoque below. A quantity of 0 counts as Positivo.
            g.Amount("Quantidade", std::fabs(p.Quantidade), "0.000");
            g.Amount("QuantidadeTotalAquisicao", p.QuantidadeTotalAquisicaoMercadoria, "0.000");
            g.Value("Unidade", p.Unidade);
            g.Amount("ValorUnitario", p.ValorUnitario, "0.000");
            g.Amount("ValorTotalAquisicao", p.ValorTotalAquisicaoMercadoria, "0.00");
            g.Amount("ValorTotalICMSDebitoFornecedor", p.ValorTotalICMSDebitoFornecedor, "0.00");
            g.Amount("ValorBaseCalculoICMSST", p.ValorBaseCalculoICMSST, "0.00");
            g.Amount("ValorTotalICMSST", p.ValorTotalICMSST, "0.00");
            g.Value("SituacaoTributaria", SitTributariaToStr(p.SituacaoTributaria));
            // A rate is written for taxed items and for any non-zero rate; else the element stays empty.
            if (p.SituacaoTributaria == TACBrBlocoX_SitTributaria::stTributado ||
                p.SituacaoTributaria == TACBrBlocoX_SitTributaria::stISSQN || p.Aliquota != 0)
                g.Amount("Aliquota", p.Aliquota, "0.00");
            else
                g.Value("Aliquota", "");
            g.Boolean("IsArredondado", p.IndicadorArredondamento);
            g.Value("Ippt", IpptToStr(p.Ippt));
            g.Value("SituacaoEstoque", p.Quantidade < 0 ? "Negativo" : "Positivo");
            g.CloseGroup();
        }
        g.CloseGroup(); // Produtos
    }
    // Closes what the product loop left open. A group added inside the loop needs its own
    // CloseGroup there, or the next Produto would nest in it.
    g.CloseAll(); // DadosEstoque, Mensagem, Estoque
    Finalizar("Estoque", Assinar);
}

void TACBrBlocoX_Estoque::SaveToFile(const std::string& AXmlFileName, bool AAssinar) {
    GerarXML(AAssinar);
    GravarArquivo(AXmlFileName);
}
