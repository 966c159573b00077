/*
 * Checks the fiscal XML generated from a sale, both as fields of the component the generator fills
 * and as the text it returns. The fixture builds one complete sale and gives the generator plain
 * pointers to it, so a test can change the sale in place and call GeraXML again; sat.CFe() then
 * holds the values of that latest run. Settings come from a fiscora.ini in a temporary folder,
 * found through an environment variable that has to be set before the configuration is reloaded.
 */
#include "fiscal/edocs/sat/KVUGeradorCfeSat.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/dfe/CFeComponent.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/xml/TXMLDocument.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUPagamento.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Turns the outcome of a call into text, so that a test can compare an exact message or recognise
// by "(sem erro)" that nothing was raised.
std::string Erro(const std::function<void()>& pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(sem erro)";
}

// Only unit price and total vary between items. The discount, surcharge, freight and insurance
// amounts all differ, so a sum in the output shows which of them went in.
std::unique_ptr<TDocEmitidoItem> Item(double pUnitario, Currency pTotal) {
    auto i = std::make_unique<TDocEmitidoEletronicoItem>();
    i->Produto = std::make_unique<TProdutoServico>();
    i->Produto->CodigoFiscal = "P1";
    i->Produto->NomPro = "PARAFUSO";
    i->Produto->SetCodNcm("73181500");
    i->SetEAN("7891234567895");
    // The letter must not reach the XML: the expected CFOP is 5102.
    i->Cfop = "5102A";
    i->Unidade = std::make_unique<TMedida>("UN");
    i->ValorUnitario = pUnitario;
    i->ValorTotalSemIPI = pTotal;
    i->CST_ICMS = "000";
    i->AliquotaICMS = Currency(18.0);
    // A reduction of 33.33 on the rate of 18 gives 18 * 66.67 / 100 = 12.0006, expected as 12.00
    // in pICMS.
    i->AliquotaReducao = Currency(33.33);
    i->ValorICMS = Currency(1.5);
    i->CST_PIS = "01";
    i->BasePIS = pTotal;
    i->AliquotaPIS = Currency(1.65);
    i->ValorPIS = Currency(0.5);
    i->CST_COFINS = "01";
    i->BaseCOFINS = pTotal;
    i->AliquotaCOFINS = Currency(7.6);
    i->ValorCOFINS = Currency(2.28);
    // vDesc joins both discounts, 0.30 + 0.20 = 0.50. The item's own surcharge goes alone to
    // vOutro as 0.10, while vRatAcr adds the apportioned surcharge, freight and insurance, 0.05 +
    // 1.00 + 0.25 = 1.30.
    i->Desconto = Currency(0.3);
    i->DocDescontoRateado = Currency(0.2);
    i->Acrescimo = Currency(0.1);
    i->DocAcrescimoRateado = Currency(0.05);
    i->ValorFrete = Currency(1.0);
    i->ValorSeguro = Currency(0.25);
    i->ImpostosTotaisIBPT = Currency(4.32);
    i->Observacao = "item obs";
    return i;
}

// A sale of a company in the regime normal with two items, a participant and a delivery address.
class GeradorCfeSat : public ::testing::Test {
protected:
    void SetUp() override {
        Ini("[Desenvolvedor]\nCNPJ=22333444000155\n");
        doc.Emitente = std::make_unique<TParceiro>();
        doc.Emitente->Documento = "11222333000181";
        doc.Emitente->SetDocumento2("123456789012");
        doc.Emitente->RegimeTributario = TEnumRegimeTributario::rtRegimeNormal;
        auto e = std::make_unique<TEndereco>("1");
        e->InsMun = "998877";
        doc.Emitente->EnderecoList().Add(std::move(e));
        doc.NumeroECF = "007";
        auto itens = std::make_unique<TListaDocEmitidoItem>();
        itens->Add(Item(0, Currency(5.0)));
        itens->Add(Item(10.005, Currency(30.02)));
        doc.SetItens(std::move(itens));
        // Participant and recipient are both set on purpose: while the participant has a document
        // it fills dest, and the recipient is only the fallback.
        auto participante = std::make_unique<TParceiro>();
        participante->Documento = "12345678909";
        participante->RazaoSocial = "MARIA";
        doc.AssumeParticipante(std::move(participante));
        auto dest = std::make_unique<TDestinatario>();
        dest->Documento = "98765432100";
        dest->Nome = "JOSE";
        doc.AssumeDestinatario(std::move(dest));
        auto entrega = std::make_unique<TEndereco>("2");
        entrega->Logradouro = "RUA A";
        entrega->Numero = "10";
        entrega->Comple = "FUNDOS";
        entrega->Bairro = "CENTRO";
        entrega->Cidade = "SAO PAULO";
        entrega->SiglaUF = "SP";
        doc.AssumeEnderecoDeEntrega(std::move(entrega));
        auto frete = std::make_unique<TFrete>();
        // Together with the document surcharge of 1.00 these give vAcresSubtot: 3.00 + 0.50 + 1.00
        // = 4.50.
        frete->ValorFrete = Currency(3.0);
        frete->ValorSeguro = Currency(0.5);
        doc.AssumeFrete(std::move(frete));
        doc.Acrescimo = Currency(1.0);
        doc.ImpostosTotais = Currency(8.64);
        doc.SetTotalDocumento(Currency(35.02));
        // The line break is expected as a semicolon in infCpl.
        doc.ObservacaoFiscal = "Fiscal\r\nlinha 2";
        doc.Observacao = "Livre";
        auto p = std::make_unique<TPagamento>();
        p->TipoPagamento = TEnumTipoPagamento::tfCartaoCredito;
        p->ValorPagamento = Currency(20.0);
        // Expected in cAdmC padded to three digits, 005.
        p->CodigoCredenciadoraCartao = "5";
        pagamentos.Add(std::move(p));
        auto d = std::make_unique<TPagamento>();
        d->TipoPagamento = TEnumTipoPagamento::tfDinheiro;
        d->ValorPagamento = Currency(15.02);
        pagamentos.Add(std::move(d));

        // The generator borrows all of these. Emissor points at the object inside doc, so a test
        // that replaces doc.Emitente has to set it again.
        gerador.ACBrSAT = &sat;
        gerador.Emissor = doc.Emitente.get();
        gerador.Doc = &doc;
        gerador.Pagamentos = &pagamentos;
    }
    void TearDown() override {
        ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
        // The configuration is shared by the whole process; reloading it without the variable
        // keeps these settings out of the next test.
        TConfiguracaoFiscora::Recarrega();
    }
    void Ini(const std::string& pTexto) {
        WriteFileBytes(pasta.Path() + "fiscora.ini", pTexto);
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, (pasta.Path() + "fiscora.ini").c_str(), 1);
        // Has to come last, once file and variable are in place. A second call in the same test
        // overwrites the file and takes effect here.
        TConfiguracaoFiscora::Recarrega();
    }
    // The text of the first element of that name under the root, "" when there is none.
    static std::string Campo(const std::string& pXML, const std::string& pCaminho) {
        // For "infCFe/emit/IE" the loop enters infCFe, then emit, then IE, where no slash is left
        // and it stops. It takes the first match at each step and never goes back, so a path
        // through det sees just the first item.
        TXMLDocument x = TXMLDocument::Parse(pXML);
        TXMLElement e = x.DocumentElement();
        std::size_t inicio = 0;
        while (inicio <= pCaminho.size()) {
            const std::size_t barra = pCaminho.find('/', inicio);
            const std::string nome =
                pCaminho.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio);
            e = e.FirstElementNS(nome, "");
            if (e.IsNull())
                return "";
            if (barra == std::string::npos)
                break;
            inicio = barra + 1;
        }
        return e.Text();
    }

    // Members are destroyed in reverse order, so the generator goes before the component, sale and
    // payments it points to.
    TTempDirectory pasta{"gerador"};
    TACBrSAT sat;
    TDocEmitidoEletronico doc;
    TKorvelList<TPagamento> pagamentos;
    TGeradorCfeSat gerador;
};

} // namespace

TEST_F(GeradorCfeSat, RealDeviceSaleCarriesEveryValueAndReadsBack) {
    const std::string xml = gerador.GeraXML();
    const TCFe& c = sat.CFe();
    ASSERT_EQ(c.Det.size(), 2u);
    // Unit value 0: 0.01 and the total divided by it; 10.005 rounds to 10.01 and 30.02 / 10.01 to 2.999.
    EXPECT_DOUBLE_EQ(c.Det[0].Prod.vUnCom, 0.01);
    EXPECT_EQ(c.Det[0].Prod.qCom, Currency(500.0));
    EXPECT_DOUBLE_EQ(c.Det[1].Prod.vUnCom, 10.01);
    EXPECT_EQ(c.Det[1].Prod.qCom, Currency(2.999));
    EXPECT_EQ(c.Det[1].nItem, 2);
    // PIS and COFINS rates are stored as fractions, 1.65 / 100 = 0.0165, whereas pICMS stays a
    // percentage.
    EXPECT_EQ(c.Det[1].Imposto.PIS.pPIS, Currency(0.0165));
    EXPECT_EQ(c.Det[1].Imposto.COFINS.pCOFINS, Currency(0.076));
    EXPECT_EQ(c.Det[1].Imposto.ICMS.pICMS, Currency(12.0));
    EXPECT_EQ(c.Det[1].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosnVazio);
    EXPECT_EQ(c.Det[1].Prod.vDesc, Currency(0.5));
    EXPECT_EQ(c.Det[1].Prod.vRatAcr, Currency(1.3));
    EXPECT_EQ(c.Total.DescAcrEntr.vAcresSubtot, Currency(4.5));
    EXPECT_EQ(c.Emit.cRegTrib, TpcnRegTrib::RTRegimeNormal);
    EXPECT_EQ(c.Total.vCFe, doc.TotalDocumento() + doc.ValorIPI());

    // The text is well formed and reads back.
    WriteFileBytes(pasta.Path() + "cfe.xml", xml);
    // xmllint reads a file, hence the copy on disk; with --noout the exit code alone tells whether
    // the text parses.
    const auto lint = korvel::test::RunProgram({"xmllint", "--noout", pasta.Path() + "cfe.xml"});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Output;
    TCFe lido;
    lido.LoadInputFromString(xml);
    EXPECT_EQ(lido.Campos().Ide.CNPJ, "22333444000155");
    EXPECT_EQ(lido.Campos().Ide.numeroCaixa, 7);
    EXPECT_EQ(lido.Campos().EmitCNPJ, "11222333000181");
    EXPECT_EQ(lido.Campos().DestCNPJCPF, "12345678909");
    const struct {
        const char* Caminho;
        const char* Valor;
    } campos[] = {
        {"infCFe/emit/IE", "123456789012"},
        {"infCFe/emit/IM", "998877"},
        {"infCFe/dest/xNome", "MARIA"},
        {"infCFe/entrega/xLgr", "RUA A"},
        {"infCFe/entrega/nro", "10"},
        {"infCFe/entrega/xCpl", "FUNDOS"},
        {"infCFe/entrega/xBairro", "CENTRO"},
        {"infCFe/entrega/xMun", "SAO PAULO"},
        {"infCFe/entrega/UF", "SP"},
        {"infCFe/det/prod/cProd", "P1"},
        {"infCFe/det/prod/cEAN", "7891234567895"},
        {"infCFe/det/prod/xProd", "PARAFUSO"},
        {"infCFe/det/prod/NCM", "73181500"},
        {"infCFe/det/prod/CFOP", "5102"},
        {"infCFe/det/prod/uCom", "UN"},
        {"infCFe/det/prod/qCom", "500.0000"},
        {"infCFe/det/prod/vUnCom", "0.01"},
        {"infCFe/det/prod/vDesc", "0.50"},
        {"infCFe/det/prod/vOutro", "0.10"},
        {"infCFe/det/imposto/vItem12741", "4.32"},
        {"infCFe/det/infAdProd", "item obs"},
        {"infCFe/total/vCFeLei12741", "8.64"},
        {"infCFe/total/DescAcrEntr/vAcresSubtot", "4.50"},
        {"infCFe/pgto/MP/cMP", "03"},
        {"infCFe/pgto/MP/vMP", "20.00"},
        {"infCFe/pgto/MP/cAdmC", "005"},
        {"infCFe/infAdic/infCpl", "Fiscal;linha 2;Livre;"},
    };
    for (const auto& f : campos)
        EXPECT_EQ(Campo(xml, f.Caminho), f.Valor) << f.Caminho << "\n" << xml;
    EXPECT_NE(xml.find("<pICMS>12.00</pICMS>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<pPIS>0.0165</pPIS>"), std::string::npos) << xml;
    // This quantity and the unit price below belong to the second item, which Campo cannot reach,
    // so the whole text is searched.
    EXPECT_NE(xml.find("<qCom>2.9990</qCom>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<vUnCom>10.01</vUnCom>"), std::string::npos) << xml;
}

// Test devices use neither the sale's emitter nor the configured CNPJ, so the run succeeds even
// with an empty fiscora.ini. In the first case software house and emitter share one number; only
// the second case would reveal the two being swapped.
TEST_F(GeradorCfeSat, TestDevicesCarryTheirFixedIdentifiers) {
    const struct {
        TEnumTipoSAT Tipo;
        const char *SoftwareHouse, *CNPJ, *IE, *IM;
    } casos[] = {
        {TEnumTipoSAT::tsEmuladorOffline, "11111111111111", "11111111111111", "111111111111", "123123"},
        {TEnumTipoSAT::tsSDKTanca, "16716114000172", "08723218000186", "149626224113", "123123"},
    };
    Ini("");
    doc.NumeroECF = "XYZ"; // no integer: unread by a test device
    for (const auto& c : casos) {
        gerador.TipoSAT = c.Tipo;
        gerador.GeraXML();
        const TCFe& cfe = sat.CFe();
        EXPECT_EQ(cfe.ide.CNPJ, c.SoftwareHouse);
        EXPECT_EQ(cfe.ide.numeroCaixa, 1);
        EXPECT_EQ(cfe.Emit.CNPJ, c.CNPJ);
        EXPECT_EQ(cfe.Emit.IE, c.IE);
        EXPECT_EQ(cfe.Emit.IM, c.IM);
    }
}

// The CNPJ must be exactly fourteen digits: a missing key, an empty value, thirteen digits, and
// thirteen digits plus a letter all give the same message.
TEST_F(GeradorCfeSat, RealDeviceWithoutSoftwareHouseOrWithABadECFRaises) {
    const std::string semChave = "CNPJ da software house não configurado (fiscora.ini, [Desenvolvedor] CNPJ).";
    for (const char* ini : {"", "[Desenvolvedor]\nCNPJ=\n", "[Desenvolvedor]\nCNPJ=2233344400015\n",
                            "[Desenvolvedor]\nCNPJ=2233344400015X\n"}) {
        Ini(ini);
        EXPECT_EQ(Erro([&] { gerador.GeraXML(); }), semChave) << ini;
    }
    Ini("[Desenvolvedor]\nCNPJ=22333444000155\n");
    // With the CNPJ valid again, only the box number is left to fail.
    doc.NumeroECF = "XYZ";
    EXPECT_NE(Erro([&] { gerador.GeraXML(); }), "(sem erro)");
}

TEST_F(GeradorCfeSat, ObservationsPaymentsRecipientAndSimplesNacional) {
    // The fiscal text is closed by one semicolon even when it is empty, and one already there is
    // not doubled: "A;" and "B" give "A;B;". The free text adds its own semicolon only when it is
    // not empty, and blanks are not trimmed.
    const struct {
        const char *Fiscal, *Livre, *infCpl;
    } textos[] = {
        {"", "Livre", ";Livre;"}, {"", "", ";"}, {"  ", "", "  ;"}, {"A;", "B", "A;B;"}, {"A", "", "A;"},
    };
    for (const auto& t : textos) {
        doc.ObservacaoFiscal = t.Fiscal;
        doc.Observacao = t.Livre;
        gerador.GeraXML();
        EXPECT_EQ(sat.CFe().InfAdic.infCpl, t.infCpl) << "[" << t.Fiscal << "][" << t.Livre << "]";
    }

    // The component still held two payments from the loop above, so this also shows that a new run
    // does not keep old ones.
    gerador.Pagamentos = nullptr;
    EXPECT_EQ(gerador.GeraXML().find("<MP>"), std::string::npos);
    EXPECT_TRUE(sat.CFe().Pagto.empty());

    doc.Participante->Documento = "";
    gerador.GeraXML();
    EXPECT_EQ(sat.CFe().Dest.CNPJCPF, "98765432100");
    EXPECT_EQ(sat.CFe().Dest.xNome, "JOSE");
    doc.LiberaParceiro();
    // Without freight the subtotal surcharge falls from 4.50 to the document's own 1.00.
    doc.AssumeFrete(nullptr);
    gerador.GeraXML();
    EXPECT_EQ(sat.CFe().Dest.CNPJCPF, "98765432100");
    EXPECT_EQ(sat.CFe().Total.DescAcrEntr.vAcresSubtot, Currency(1.0));

    // Under this regime the same CST_ICMS field carries a CSOSN, so 102 must fill CSOSN and leave
    // CST empty. The generator sees the change because Emissor is this same object.
    doc.Emitente->RegimeTributario = TEnumRegimeTributario::rtSimplesNacional;
    for (int n = 0; n < doc.Itens()->Count(); ++n)
        (*doc.Itens())[n]->CST_ICMS = "102";
    gerador.GeraXML();
    EXPECT_EQ(sat.CFe().Det[0].Imposto.ICMS.CST, TpcnCSTIcms::cstVazio);
    EXPECT_EQ(sat.CFe().Det[0].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosn102);
}
