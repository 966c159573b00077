// The ERP file turned into a transaction: header, parties, items and their taxes, freight, billing and payments,
// over the checked-in files with one edit per case.
#include "fiscal/edocs/exchange/KVUConversorArqErp2DocE.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "shared/domain/KVUDeclaracaoImportacao.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TLinhas = std::vector<std::string>;

// Reads one checked-in ERP file from the source tree and lets TStringList split it into lines. The
// caller gets a vector of its own, so a case can edit it without touching the file or another
// case.
TLinhas Arquivo(const std::string& pNome) {
    TStringList l;
    l.SetText(ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/exchange/tests/data/erp/" + pNome));
    TLinhas r;
    for (int i = 0; i < l.Count(); ++i) {
        r.push_back(l[i]);
    }
    return r;
}
TLinhas NFe() {
    return Arquivo("nfe_400_parcelado.txt");
}
TLinhas NFCe() {
    return Arquivo("nfce_dois_pagamentos.txt");
}

// Index of the first line that begins with pInicio, searched from the line after pAncora, or from
// the top when pAncora is empty. The anchor must equal its whole line, while pInicio is a prefix,
// so "<mod>" finds the line whatever its value. The search does not stop at the end of the
// anchor's group: a tag missing from <item1> would match in a later group instead.
size_t Acha(const TLinhas& v, const std::string& pAncora, const std::string& pInicio) {
    size_t i = 0;
    if (!pAncora.empty()) {
        while (i < v.size() && v[i] != pAncora) {
            ++i;
        }
        // Steps past the anchor itself. When the anchor was not found, i is already v.size() and
        // becomes one more, so the check below has to be >= and not ==.
        ++i;
    }
    while (i < v.size() && v[i].rfind(pInicio, 0) != 0) {
        ++i;
    }
    // A std::logic_error is not the Exception that Erro catches, so an edit that finds no line
    // breaks the case and is not read as a refusal by the converter.
    if (i >= v.size()) {
        throw std::logic_error("no line " + pInicio + " after " + pAncora);
    }
    return i;
}
// The first line beginning with pInicio after the line pAncora becomes pNova; an empty pNova removes it.
TLinhas& Troca(TLinhas& v, const std::string& pAncora, const std::string& pInicio, const std::string& pNova) {
    const size_t i = Acha(v, pAncora, pInicio);
    // Only the one line goes: removing a group's opening tag leaves its value lines in place, and
    // they need calls of their own.
    if (pNova.empty()) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
        v[i] = pNova;
    }
    return v;
}
// Lines after the first line beginning with pInicio after pAncora.
TLinhas& Insere(TLinhas& v, const std::string& pAncora, const std::string& pInicio, const TLinhas& pNovas) {
    const size_t i = Acha(v, pAncora, pInicio);
    // Acha returns an index below v.size(), so i + 1 is at most the end position and inserting
    // after the last line is valid.
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i + 1), pNovas.begin(), pNovas.end());
    return v;
}

// Hands the converter a list built from v and returns its transaction. The converter is local and
// is destroyed on return, so callers work on the transaction alone. The three fixed arguments come
// back as Filial, NumeroECF and SerieInterna in NFeCompleta.
std::unique_ptr<TTransacao> Converte(const TLinhas& v) {
    auto linhas = std::make_unique<TStringList>();
    for (const auto& s : v) {
        linhas->Add(s);
    }
    TConversorArqErp2DocE conversor("001", "002", "03", std::move(linhas));
    return conversor.NewTransacao();
}
// Message of the Exception raised while converting, or an empty string when the conversion
// succeeds. A comparison with an expected message therefore also fails if nothing was raised.
// Exceptions of other types pass through and fail the case.
std::string Erro(const TLinhas& v) {
    try {
        Converte(v);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}
// The cast is to a reference, so a document of another type throws std::bad_cast. The reference is
// into the transaction: with a temporary, as in Doc(Converte(v)).Modelo, it is good only until the
// end of that full expression.
TDocEmitidoEletronico& Doc(const std::unique_ptr<TTransacao>& t) {
    return dynamic_cast<TDocEmitidoEletronico&>(*t->DocEmitido);
}
// The index counts from 0 while the file numbers its groups from 1: Item(t, 0) is <item1>.
TDocEmitidoItem& Item(const std::unique_ptr<TTransacao>& t, int i) {
    return *Doc(t).Itens()->Items(i);
}
// The date as a count of days with the time as a fraction of a day: 10:30 adds 10.5 / 24 = 0.4375.
double Dia(int a, int m, int d, int h = 0, int n = 0) {
    return static_cast<double>(EncodeDate(a, m, d) + EncodeTime(h, n, 0, 0));
}

TEST(ConversorArqErp, NFeCompleta) {
    const auto t = Converte(NFe());
    const TDocEmitidoEletronico& d = Doc(t);
    EXPECT_EQ(d.Filial, std::string("001"));
    EXPECT_EQ(d.NumeroECF, std::string("002"));
    EXPECT_EQ(d.SerieInterna, std::string("03"));
    EXPECT_EQ(d.Modelo, TEnumModeloDocumento::mdNFe);
    EXPECT_EQ(d.VersaoSchema, TEnumVersaoNfe::vn400);
    EXPECT_EQ(d.Documento, 1234);
    EXPECT_EQ(d.NaturezaFiscal->Nature, "VENDA DE MERCADORIA");
    EXPECT_EQ(d.TipoDocumentoFiscal, TEnumTipoDocumentoFiscal::tpSaida);
    EXPECT_EQ(d.FinalidadeNfe, TEnumFinalidadeNfe::fnNormal);
    EXPECT_EQ(d.IndicadorPresenca, TEnumIndicadorPresenca::ipOperacaoPresencial);
    // The time is a binary fraction, so the comparison allows 1e-9 of a day, about 0.09
    // milliseconds.
    EXPECT_NEAR(static_cast<double>(d.DataFiscal), Dia(2026, 12, 18, 10, 30), 1e-9);
    EXPECT_TRUE(d.AVista); // 4.00 without a header indicator
    EXPECT_TRUE(d.ConsumidorFinal);
    EXPECT_FALSE(d.Contribuinte);
    EXPECT_EQ(d.Emitente->Documento, "11222333000181");
    EXPECT_EQ(d.Emitente->RegimeTributario, TEnumRegimeTributario::rtRegimeNormal);
    ASSERT_EQ(d.Emitente->EnderecoList().Count(), 1);
    // The postal code is held as a number, so the leading zero of 01001000 is gone.
    EXPECT_EQ(d.Emitente->EnderecoList()[0]->CEP, 1001000);
    EXPECT_EQ(d.Emitente->EnderecoList()[0]->Documento2, "110042490114");
    EXPECT_EQ(d.Destinatario->Nome, "CLIENTE DE TESTE");
    EXPECT_EQ(d.Destinatario->NomePais, "BRASIL");
    EXPECT_EQ(d.Participante->RazaoSocial, "CLIENTE DE TESTE");
    EXPECT_EQ(d.EnderecoDeEntrega, nullptr);
    // Each part of the note ends with a semicolon, the last one included.
    EXPECT_EQ(d.Observacao, std::string("Pedido 991;Entrega pela manha;"));
    ASSERT_EQ(d.Itens()->Count(), 2);
    EXPECT_EQ(Currency(d.BaseICMS), Currency(20));
    ASSERT_NE(d.Recebimentos, nullptr);
    ASSERT_EQ(d.Recebimentos->Count(), 2);
    EXPECT_EQ((*d.Recebimentos)[1]->NumeroParcela(), "02");
    EXPECT_EQ(static_cast<double>((*d.Recebimentos)[1]->DataVencimento), Dia(2027, 2, 18));
    EXPECT_EQ((*d.Recebimentos)[1]->ValorParcela, Currency(30));
    // The two instalments above belong to the billing, and the payments are a separate list with a
    // single bank slip. That payment is marked as deferred although AVista is true, so neither
    // value can be derived from the other.
    ASSERT_EQ(t->ListaPagamentos.Count(), 1);
    EXPECT_EQ(t->ListaPagamentos[0]->TipoPagamento, TEnumTipoPagamento::tfBoletoBancario);
    EXPECT_EQ(t->ListaPagamentos[0]->IndicadorPagamento, TEnumIndicadorPagamento::TEnumIndicadorPagamento_APrazo);
    EXPECT_EQ(d.Frete->FreteModalidade, TEnumModalidadeFrete::tfSemFrete);
}

TEST(ConversorArqErp, LinhasDoItem) {
    const auto t = Converte(NFe());
    const TDocEmitidoItem& i1 = Item(t, 0);
    const TDocEmitidoItem& i2 = Item(t, 1);
    EXPECT_EQ(i1.Chave, "1");
    EXPECT_EQ(i1.NumeroItem, 1);
    EXPECT_EQ(i1.Produto->Chave, "1001");
    EXPECT_EQ(i1.ReferenciaVenda, "1001");
    // The four-digit CFOP 5102 is carried with two more digits, 00.
    EXPECT_EQ(i1.Cfop, "510200");
    // The code has three digits, the goods' origin followed by the two-digit tax code: item 2 has
    // <orig>0 and <cst>40 and gives "040".
    EXPECT_EQ(i1.CST_ICMS, "000");
    EXPECT_EQ(i2.CST_ICMS, "040");
    EXPECT_EQ(i1.ModalidadeBC, TEnumModalidadeBC::mbValorOperacao);
    EXPECT_EQ(i2.Unidade->UniMed, "CX");
    EXPECT_EQ(i2.Quantidade, Currency(4));
    EXPECT_EQ(i2.OrigemQtd, Currency(4));
    // Four boxes at 10.00 each.
    EXPECT_EQ(Currency(i2.ValorTotalSemIPI), Currency(40));
    EXPECT_DOUBLE_EQ(i2.ValorUnitario, 10.0);
    EXPECT_EQ(i1.CST_PIS, "01");
    EXPECT_EQ(Currency(i1.ValorCOFINS), Currency(1.52));
    EXPECT_EQ(i1.TipoProduto, TEnumTipoProduto::tfMaterial);
    EXPECT_EQ(i1.MercadoriaDI, nullptr);
}

// The consumer's documents put the IPI into the unit prices; the NF-e keeps the file's price.
TEST(ConversorArqErp, PrecoUnitarioComIPI) {
    // Gives item 1 a quantity of 3, a value of 100.00 and an IPI of 10.00, and converts the result
    // under the given model. The file's own unit price line stays as it is, which lets the two
    // models be told apart. Item 2 is not edited.
    const auto comIPI = [](const std::string& modelo) {
        TLinhas v = NFe();
        Troca(v, "", "<mod>", "<mod>" + modelo);
        Troca(v, "<item1>", "<qcom>", "<qcom>3,0000");
        Troca(v, "<item1>", "<qtrib>", "<qtrib>3,0000");
        Troca(v, "<item1>", "<vprod>", "<vprod>100,00");
        Insere(v, "<item1>", "<vcofins>", {"<ipi>", "<cst>50", "<vipi>10,00"});
        return Converte(v);
    };
    const auto nfce = comIPI("65");
    // (100.00 + 10.00) / 3, rounded to ten decimal places. EXPECT_DOUBLE_EQ allows 4 units in the
    // last place, so an unrounded 110 / 3 would fail here.
    EXPECT_DOUBLE_EQ(Item(nfce, 0).ValorUnitario, 36.6666666667);
    EXPECT_DOUBLE_EQ(Item(nfce, 0).ValorUnitarioTributado, 36.6666666667);
    // Item 2 has no IPI added, so its price stays at 10.00 under model 65 as well.
    EXPECT_DOUBLE_EQ(Item(nfce, 1).ValorUnitario, 10.0);
    const auto nfe = comIPI("55");
    EXPECT_DOUBLE_EQ(Item(nfe, 0).ValorUnitario, 10.0);
    EXPECT_EQ(Currency(Item(nfe, 0).ValorIPI), Currency(10));
    // The inserted group has no <cenq>, and the framework code then falls back to "000";
    // IPIDevolvido covers a code that is given.
    EXPECT_EQ(Item(nfe, 0).CodEnqIPI, "000");

    TLinhas zero = NFe();
    Troca(zero, "", "<mod>", "<mod>65");
    // The price with IPI is found by dividing by the quantity, so a quantity of zero is refused
    // with the path of the line at fault.
    Troca(zero, "<item1>", "<qcom>", "<qcom>0");
    Insere(zero, "<item1>", "<vcofins>", {"<ipi>", "<vipi>10,00"});
    EXPECT_EQ(Erro(zero),
              "Leitura de \"<dados>/<prod>/<item1>/<qcom>\" retornou zero; o valor unitário não pode ser calculado.");
}

TEST(ConversorArqErp, IPIDevolvido) {
    TLinhas v = NFe();
    Insere(v, "<item1>", "<vcofins>", {"<ipi>", "<cenq>999", "<vipi>0,00", "<vipidevol>5,00"});
    const auto t = Converte(v);
    // With 0.00 in <vipi> and 5.00 in <vipidevol>, the returned tax ends up in the same field as
    // the ordinary one.
    EXPECT_EQ(Currency(Item(t, 0).ValorIPI), Currency(5));
    EXPECT_EQ(Item(t, 0).CodEnqIPI, "999");
}

TEST(ConversorArqErp, ServicoSemICMS) {
    TLinhas v = NFe();
    // Rewrites item 2's ICMS group line by line into an ISS group: a base of 40.00 at 5 percent
    // gives the 2.00 of <vissqn>. The new group tag is what makes the item a service, and the item
    // then has no ICMS code.
    Troca(v, "<item2>", "<icms>", "<issqn>");
    Troca(v, "<item2>", "<orig>", "<vbc>40,00");
    Troca(v, "<item2>", "<cst>40", "<valiq>5,00");
    Insere(v, "<item2>", "<valiq>", {"<vissqn>2,00", "<clistserv>14.01", "<indiss>1"});
    const auto t = Converte(v);
    const TDocEmitidoItem& s = Item(t, 1);
    EXPECT_EQ(s.TipoProduto, TEnumTipoProduto::tfServico);
    EXPECT_EQ(s.CST_ICMS, "");
    EXPECT_EQ(Currency(s.ValorISS), Currency(2));
    EXPECT_EQ(s.Produto->CodSrv, "14.01");
    EXPECT_EQ(s.ExigibilidadeISSQN, TEnumExigibilidadeISS::TEnumExigibilidadeISS_Exigivel);

    // <indiss> in the layout's numbering, 1 (exigível) to 7; absent, none
    const TEnumExigibilidadeISS codigos[] = {
        TEnumExigibilidadeISS::TEnumExigibilidadeISS_Exigivel,
        TEnumExigibilidadeISS::TEnumExigibilidadeISS_NaoIncidencia,
        TEnumExigibilidadeISS::TEnumExigibilidadeISS_Isencao,
        TEnumExigibilidadeISS::TEnumExigibilidadeISS_Exportacao,
        TEnumExigibilidadeISS::TEnumExigibilidadeISS_Imunidade,
        TEnumExigibilidadeISS::TEnumExigibilidadeISS_SuspensaDecisaoJudicial,
        TEnumExigibilidadeISS::TEnumExigibilidadeISS_SuspensaProcessoAdministrativo};
    // Troca matches the tag and not its value, so each pass overwrites the code left by the pass
    // before. The array starts at 0, hence codigo - 1.
    for (int codigo = 1; codigo <= 7; ++codigo) {
        Troca(v, "<item2>", "<indiss>", "<indiss>" + std::to_string(codigo));
        EXPECT_EQ(Item(Converte(v), 1).ExigibilidadeISSQN, codigos[codigo - 1]) << codigo;
    }
    // The neighbours on both sides of the range 1 to 7 are refused. A given 0 is an error and does
    // not count as absent.
    for (const char* fora : {"0", "8"}) {
        Troca(v, "<item2>", "<indiss>", std::string("<indiss>") + fora);
        EXPECT_EQ(Erro(v), std::string("Valor de enumerador \"") + fora + "\" inválido para TEnumDfeExigibilidadeISS.");
    }
    Troca(v, "<item2>", "<indiss>", "");
    EXPECT_EQ(Item(Converte(v), 1).ExigibilidadeISSQN, TEnumExigibilidadeISS::TEnumExigibilidadeISS_Nulo);

    // Unlike <indiss>, the tax value is required once the <issqn> group exists. The path in the
    // message names the item and the group.
    Troca(v, "<item2>", "<vissqn>", "");
    EXPECT_EQ(Erro(v), "Leitura de \"<dados>/<prod>/<item2>/<issqn>/<vissqn>\" retornou vazia.");
}

TEST(ConversorArqErp, DeclaracaoDeImportacao) {
    TLinhas v = NFe();
    // One declaration with one addition, placed among item 1's product lines. The "sem" in <ndraw>
    // is deliberately not a number.
    Insere(v, "<item1>", "<vuntrib>",
           {"<di1>", "<ndi>2612345678", "<ddi>01122026", "<tpviatransp>1", "<tpintermedio>1", "<ufdesemb>SP", "<adi1>",
            "<nadicao>1", "<nseqadic>2", "<ndraw>sem", "<vdescdi>1,50"});
    const auto t = Converte(v);
    const auto* m = dynamic_cast<const TMercadoriaDI*>(Item(t, 0).MercadoriaDI.get());
    ASSERT_NE(m, nullptr);
    // The declaration's lines hold no description or unit, so both come from the item that carries
    // it.
    EXPECT_EQ(m->Descricao, "PARAFUSO SEXTAVADO");
    EXPECT_EQ(m->DescUnidade, "UN");
    ASSERT_NE(m->AdicaoDI, nullptr);
    EXPECT_EQ(m->AdicaoDI->Sequenciador, 2);
    // Text that is not a number is read as 0 here and does not raise, unlike an enumerator code
    // out of range.
    EXPECT_EQ(m->AdicaoDI->Drawback, 0);
    ASSERT_NE(m->AdicaoDI->DeclaracaoImportacao, nullptr);
    EXPECT_EQ(m->AdicaoDI->DeclaracaoImportacao->Numero, "2612345678");
    EXPECT_EQ(m->AdicaoDI->DeclaracaoImportacao->ViaTransporte, TEnumViaTransporteDI::tiMaritima);
    EXPECT_EQ(m->AdicaoDI->DeclaracaoImportacao->Desembaraco.FUF, "SP");

    // Item 2 reads its own group number: a group numbered 1 leaves its transport code 0.
    TLinhas outro = NFe();
    Insere(outro, "<item2>", "<vuntrib>", {"<di1>", "<ndi>1", "<tpviatransp>1", "<tpintermedio>1"});
    EXPECT_EQ(Erro(outro), "Valor de enumerador \"0\" inválido para TEnumDfeViaTransporteDI.");
}

TEST(ConversorArqErp, CabecalhoEVersao) {
    {
        TLinhas v = NFe();
        Troca(v, "", "<mod>", "");
        // A file without a model line is taken as an NF-e.
        EXPECT_EQ(Doc(Converte(v)).Modelo, TEnumModeloDocumento::mdNFe);
    }
    {
        TLinhas v = NFe();
        Troca(v, "", "<versao>", "<versao>3.10");
        // Layout 3.10 requires the payment indicator in the header, whereas 4.00 does without it,
        // so changing the version alone is refused.
        EXPECT_EQ(Erro(v), "Leitura de \"<cab>/<indpag>\" retornou vazia.");
        Insere(v, "", "<versao>", {"<indpag>1"});
        const auto t = Converte(v);
        EXPECT_EQ(Doc(t).VersaoSchema, TEnumVersaoNfe::vn310);
        EXPECT_FALSE(Doc(t).AVista);
        // The file still has its <pag1> group, but under 3.10 it yields no payments.
        EXPECT_EQ(t->ListaPagamentos.Count(), 0);
    }
    {
        // A date without a time takes the exit's date and time, or now.
        TLinhas v = NFe();
        Troca(v, "", "<demi>", "<demi>18122026");
        // The 11:00 comes from <dsaient>, as <demi> now holds only the day.
        EXPECT_NEAR(static_cast<double>(Doc(Converte(v)).DataFiscal), Dia(2026, 12, 18, 11, 0), 1e-9);
        Troca(v, "", "<dsaient>", "");
        // The clock is read before the conversion, and the tolerance is one minute as a fraction
        // of a day, which leaves room for the time the conversion takes.
        const double agora = static_cast<double>(Now());
        EXPECT_NEAR(static_cast<double>(Doc(Converte(v)).DataFiscal), agora, 1.0 / 24 / 60);
    }
    {
        TLinhas v = NFe();
        Troca(v, "", "<indpres>", "<indpres>6");
        EXPECT_EQ(Erro(v), "Valor de enumerador \"6\" inválido para TEnumDfeIndicadorPresenca.");
    }
}

TEST(ConversorArqErp, DocumentosReferenciados) {
    TLinhas v = NFe();
    // Three references of different kinds, told apart by the lines they hold. The first has an
    // access key and also an <snnf>, and still becomes an NF-e reference, so the key decides.
    Insere(v, "", "<indpres>",
           {"<ref>", "<ref1>", "<srefnfe>35261211222333000181550010000012341000012345", "<snnf>55", "<ref2>",
            "<scuf>35", "<saamm>2612", "<smod>01", "<sserie>x", "<snnf>99", "<ref3>", "<smodCF>2D", "<snECF>001",
            "<snCOO>123"});
    const auto t = Converte(v);
    const auto& refs = Doc(t).ListaDocumentoFiscalReferenciado;
    ASSERT_EQ(refs.size(), 3u);
    const auto* nfe = dynamic_cast<const TDocumentoFiscalReferenciadoNFe*>(refs[0].get());
    ASSERT_NE(nfe, nullptr);
    EXPECT_EQ(nfe->ChaveAcessoNfe, "35261211222333000181550010000012341000012345");
    const auto* nf = dynamic_cast<const TDocumentoFiscalReferenciadoNF*>(refs[1].get());
    ASSERT_NE(nf, nullptr);
    EXPECT_EQ(nf->CodigoUFIBGE, 35);
    // The series "x" is not a number and is read as 0; the reference is kept.
    EXPECT_EQ(nf->SerieFiscal, 0);
    EXPECT_EQ(nf->NumeroNF, 99);
    const auto* cf = dynamic_cast<const TDocumentoFiscalReferenciadoCF*>(refs[2].get());
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(cf->ModeloFiscalCFRef, TEnumModeloFiscalCFRef::cfRefECF);
    EXPECT_EQ(cf->NumeroCOO, 123);
}

TEST(ConversorArqErp, FreteDosItens) {
    TLinhas v = NFe();
    Insere(v, "<item1>", "<vuntrib>", {"<vfrete>4,00"});
    Insere(v, "<item2>", "<vuntrib>", {"<vfrete>6,00"});
    // The empty <cnpj> must not be taken as the carrier's document: the <cpf> after it is the one
    // expected below.
    Insere(v, "<transp>", "<modfrete>",
           {"<cnpj>", "<cpf>12345678909", "<xnome>TRANSPORTES", "<placa>ABC1234", "<ufplaca>SP", "<volume1>", "<qvol>3",
            "<esp>CAIXA", "<pesob>12,5"});
    const auto t = Converte(v);
    const TFrete& f = *Doc(t).Frete;
    // The sum of the items' freight, 4.00 + 6.00.
    EXPECT_EQ(f.ValorFrete, Currency(10));
    // The <modfrete> line is not edited, yet the plain file gives tfSemFrete in NFeCompleta: the
    // modality depends on more than that line.
    EXPECT_EQ(f.FreteModalidade, TEnumModalidadeFrete::tfEmitente);
    EXPECT_EQ(f.Transportador->Documento, "12345678909");
    ASSERT_NE(f.Veiculo, nullptr);
    EXPECT_EQ(f.Veiculo->UF, "SP");
    ASSERT_EQ(f.VolumeList.Count(), 1);
    EXPECT_EQ(f.VolumeList[0]->Quantidade, 3);
    EXPECT_EQ(f.VolumeList[0]->Especie->Descricao, "CAIXA");
    EXPECT_EQ(f.VolumeList[0]->PesoBruto, Currency(12.5));
}

// The instalment number as given: "001" is the first instalment, not "00"; one that does not fit is refused.
TEST(ConversorArqErp, NumeroDaParcela) {
    TLinhas v = NFe();
    // The number is held in two positions: "001" gives "01", and "2" is padded on the left with a
    // space. "0123" still has three digits without its leading zero, so it is refused and not cut.
    Troca(v, "<dup1>", "<ndup>", "<ndup>001");
    Troca(v, "<dup2>", "<ndup>", "<ndup>2");
    const auto t = Converte(v);
    EXPECT_EQ((*Doc(t).Recebimentos)[0]->NumeroParcela(), "01");
    EXPECT_EQ((*Doc(t).Recebimentos)[1]->NumeroParcela(), " 2");
    Troca(v, "<dup2>", "<ndup>", "<ndup>0123");
    EXPECT_EQ(Erro(v), "Número de parcela \"0123\" em \"<dados>/<cobr>/<dup2>/<ndup>\" tem mais de 2 posições.");
}

// The intermediary of a sale on a third party's platform, and the indicator that must agree with it.
TEST(ConversorArqErp, Intermediador) {
    EXPECT_EQ(Doc(Converte(NFe())).IntermediadorCNPJ, "");
    TLinhas v = NFe();
    Troca(v, "", "<indpres>", "<indpres>2");
    Insere(v, "", "<indpres>", {"<indintermed>1"});
    // The indicator and the group are checked against each other in both directions: 1 without the
    // group fails here, and 0 with the group fails further down.
    EXPECT_EQ(Erro(v), "\"<cab>/<indintermed>\" é 1 e o intermediador não foi informado em \"<dados>/<infintermed>\".");
    Insere(v, "<dup2>", "<vdup>", {"<infintermed>", "<cnpj>11222333000181", "<idcadinttran>LOJA-TESTE-01"});
    const auto t = Converte(v);
    EXPECT_EQ(Doc(t).IntermediadorCNPJ, "11222333000181");
    EXPECT_EQ(Doc(t).IntermediadorIdCadastro, "LOJA-TESTE-01");
    Troca(v, "", "<indintermed>", "<indintermed>0");
    EXPECT_EQ(Erro(v), "\"<cab>/<indintermed>\" é 0 e o intermediador foi informado em \"<dados>/<infintermed>\".");
    Troca(v, "", "<indintermed>", "<indintermed>2");
    EXPECT_EQ(Erro(v), "Valor \"2\" inválido em \"<cab>/<indintermed>\" (0 ou 1).");
    // With no indicator the group is still read, and its registration id is required.
    Troca(v, "", "<indintermed>", "");
    Troca(v, "<infintermed>", "<idcadinttran>", "");
    EXPECT_EQ(Erro(v), "Leitura de \"<dados>/<infintermed>/<idcadinttran>\" retornou vazia.");
}

TEST(ConversorArqErp, CobrancaSemParcelas) {
    TLinhas v = NFe();
    // The tags appear twice because each call removes only the first match after <cobr>: the first
    // four clear <dup1>, the next four <dup2>.
    for (const char* l : {"<dup1>", "<ndup>", "<dvenc>", "<vdup>", "<dup2>", "<ndup>", "<dvenc>", "<vdup>"}) {
        Troca(v, "<cobr>", l, "");
    }
    // Without instalments the list is null and not empty, so code using it must test the pointer
    // first.
    EXPECT_EQ(Doc(Converte(v)).Recebimentos, nullptr);
    Troca(v, "<cobr>", "<vliq>", "");
    EXPECT_EQ(Erro(v), "Leitura de \"<dados>/<cobr>/<vliq>\" retornou vazia.");
}

TEST(ConversorArqErp, PagamentosDoConsumidor) {
    {
        const auto t = Converte(NFCe());
        EXPECT_EQ(Doc(t).Modelo, TEnumModeloDocumento::mdNFCe);
        ASSERT_EQ(t->ListaPagamentos.Count(), 2);
        const TPagamento& cartao = *t->ListaPagamentos[1];
        EXPECT_EQ(cartao.TipoPagamento, TEnumTipoPagamento::tfCartaoCredito);
        EXPECT_EQ(cartao.CodigoCredenciadoraCartao, "001");
        EXPECT_EQ(cartao.CNPJCredenciadoraCartao, "01027058000191");
        EXPECT_EQ(cartao.BandeiraCartao, TEnumBandeiraCartao::bcMastercard);
        EXPECT_EQ(cartao.TipoIntegracao, TEnumTipoIntegracaoPagamento::tiNaoIntegradoPOS);
        // A payment without an indicator stays marked as not informed and does not default to cash
        // or deferred.
        EXPECT_EQ(t->ListaPagamentos[0]->IndicadorPagamento,
                  TEnumIndicadorPagamento::TEnumIndicadorPagamento_NaoInformado);
        // A consumer known only by document needs no address.
        EXPECT_EQ(Doc(t).Destinatario->Documento, "12345678909");
        EXPECT_EQ(Currency(Item(t, 0).ValorICMSDest), Currency(9));
    }
    {
        // Without a brand only the administrator's code is read.
        TLinhas v = NFCe();
        // The CNPJ and the integration type are removed along with the brand, which shows that
        // neither is required without it.
        for (const char* l : {"<CNPJ>", "<tband>", "<tpIntegra>"}) {
            Troca(v, "<pag2>", l, "");
        }
        const auto t = Converte(v);
        const TPagamento& cartao = *t->ListaPagamentos[1];
        EXPECT_EQ(cartao.CodigoCredenciadoraCartao, "001");
        EXPECT_EQ(cartao.CNPJCredenciadoraCartao, "");
        EXPECT_EQ(cartao.BandeiraCartao, TEnumBandeiraCartao::bcVazio);
    }
    {
        TLinhas v = NFCe();
        // Here the brand stays, and that makes the integration type mandatory.
        Troca(v, "<pag2>", "<tpIntegra>", "");
        EXPECT_EQ(Erro(v), "Leitura de \"<dados>/<pag2>/<tpIntegra>\" retornou vazia.");
    }
    {
        TLinhas v = NFCe();
        // Removes both payment groups line by line, again with one removal per call, so the tags
        // common to both are listed twice. An NFC-e left with no payment is refused.
        for (const char* l : {"<pag1>", "<tpag>", "<vpag>", "<pag2>", "<indpag>", "<tpag>", "<vpag>", "<cAdmC>",
                              "<CNPJ>", "<tband>", "<caut>", "<tpIntegra>"}) {
            Troca(v, "<transp>", l, "");
        }
        EXPECT_EQ(Erro(v), "Transação não possui meios de pagamento.");
    }
}

// Errors of the reading raise from the constructor; nothing is left behind.
TEST(ConversorArqErp, ArquivoRecusadoNaLeitura) {
    TLinhas v = NFe();
    // The second tag differs from the first only in case, so tags are compared without regard to
    // case, and the message shows the lowercase form.
    Insere(v, "<emit>", "<cnpj>", {"<CNPJ>99"});
    EXPECT_EQ(Erro(v), "Tag repetida no arquivo do ERP: <dados>/<emit>/<cnpj>");
    // With no lines at all, the layout version is the first required value to be missed.
    EXPECT_EQ(Erro({}), "Leitura de \"<cab>/<versao>\" retornou vazia.");
}

} // namespace
