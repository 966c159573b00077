#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

Currency C(double v) {
    return Currency(v);
}

TEST(Transacao, TypeCodesAndPafKinds) {
    struct Caso {
        TEnumTipoTransacao tipo;
        const char* codigo;
        const char* tipDoc;
    } casos[] = {
        {TEnumTipoTransacao::ttManutencao, "MAN_SUP", ""},
        {TEnumTipoTransacao::ttEtiquetaCliente, "EXTRAS", ""},
        {TEnumTipoTransacao::ttEtiquetaVolumes, "EXTRAS", ""},
        {TEnumTipoTransacao::ttDAVOS, "EXTRAS", ""},
        {TEnumTipoTransacao::ttReImpressao, "EXTRAS", "RG"},
        {TEnumTipoTransacao::ttAbreDia, "ABREECF", "RG"},
        {TEnumTipoTransacao::ttCupomFiscal, "VEN", "RV"},
        {TEnumTipoTransacao::ttRecibo, "VEN", ""},
        {TEnumTipoTransacao::ttDevolucao, "VEN", "RG"},
        {TEnumTipoTransacao::ttRetiradaDeCheques, "GRAVARETCH", "CN"},
        {TEnumTipoTransacao::ttFiscalLeituraX, "MENUFISCAL", "RG"},
        {TEnumTipoTransacao::ttFiscalArquivoMF, "MENUFISCAL", ""},
        {TEnumTipoTransacao::ttFiscalArquivoMFD, "MENUFISCAL", ""},
        {TEnumTipoTransacao::ttFiscalArquivoDF, "MENUFISCAL", "RG"},
        {TEnumTipoTransacao::ttSangria, "LAN_REFSAN", "CN"},
        {TEnumTipoTransacao::tteMailNFCe, "EMAILNFCE", ""},
        {TEnumTipoTransacao::ttFechaDia, "FECHAECF", ""},
    };
    for (const auto& c : casos) {
        TTransacao t("");
        t.Tipo = c.tipo;
        EXPECT_EQ(t.GetTipoTransacaoStr(), c.codigo) << static_cast<int>(c.tipo);
        EXPECT_EQ(t.GetTipDocStr(), c.tipDoc) << static_cast<int>(c.tipo);
    }
}

TEST(Transacao, EveryTypeHasACode) {
    for (int v = 0; v <= static_cast<int>(TEnumTipoTransacao::ttFechaDia); ++v) {
        TTransacao t("");
        t.Tipo = static_cast<TEnumTipoTransacao>(v);
        EXPECT_FALSE(t.GetTipoTransacaoStr().empty()) << v;
        const std::string tipDoc = t.GetTipDocStr();
        EXPECT_TRUE(tipDoc.empty() || tipDoc == "RG" || tipDoc == "RV" || tipDoc == "CN") << v;
    }
}

TEST(Transacao, CouponNumberText) {
    TTransacao t("00100215");
    EXPECT_EQ(t.CupFis(), "------");
    TCupomFiscal cupom;
    cupom.Coo = 1234;
    t.DocEmitido = &cupom;
    EXPECT_EQ(t.CupFis(), "  1234");
    TDocEmitidoEletronico nfe;
    nfe.Documento = 123456;
    t.DocEmitido = &nfe;
    EXPECT_EQ(t.CupFis(), "123456");
    nfe.Documento = 1234567;
    EXPECT_EQ(t.CupFis(), "1234567");
}

TEST(Transacao, NetPostingsAndPendingAmounts) {
    TTransacao t("");
    EXPECT_EQ(t.ValorLiquidoLancamentos(), Currency());
    auto dinheiro = std::make_unique<TLancamentoFinanceiroDinheiro>();
    dinheiro->Valor = C(100);
    dinheiro->ValorTroco = C(20);
    auto troco = std::make_unique<TLancamentoFinanceiroDinheiro>();
    troco->Valor = C(20);
    troco->Troco = true;
    auto tef = std::make_unique<TLancamentoFinanceiroTEF>();
    tef->Valor = C(35.5);
    t.LancamentosFinanceiros.Add(std::move(dinheiro));
    t.LancamentosFinanceiros.Add(std::move(troco));
    t.LancamentosFinanceiros.Add(std::move(tef));
    EXPECT_EQ(t.ValorLiquidoLancamentos(), C(115.5));

    EXPECT_EQ(t.ValorPendencias(), Currency());
    t.ListaPendencias = std::make_unique<TListaObjetos<TPendencia>>();
    EXPECT_EQ(t.ValorPendencias(), Currency());
    for (double v : {10.25, 4.75}) {
        auto p = std::make_unique<TPendencia>();
        p->Valor = C(v);
        t.ListaPendencias->push_back(std::move(p));
    }
    EXPECT_EQ(t.ValorPendencias(), C(15));
}

TEST(Transacao, CreationKeyAndDefaults) {
    TTransacao t(TTransacaoHelper::MontaChave("001", "002", 15));
    EXPECT_EQ(t.Chave, "00100215");
    EXPECT_EQ(TTransacaoHelper::MontaChave("", "002", 15), "");
    EXPECT_TRUE(t.GravaErro);
    EXPECT_FALSE(t.Laboratorio);
    EXPECT_EQ(t.VersaoBancoDados, 0);
    EXPECT_EQ(t.DocEmitido, nullptr);
    EXPECT_EQ(t.ListaPendencias, nullptr);
    EXPECT_EQ(t.ListaBonus, nullptr);

    TPagamento pagamento;
    EXPECT_EQ(pagamento.IndicadorPagamento, TEnumIndicadorPagamento::TEnumIndicadorPagamento_NaoInformado);
    EXPECT_EQ(pagamento.BandeiraCartao, TEnumBandeiraCartao::bcVazio);
    pagamento.ValorPagamento = C(50);
    pagamento.ValorTroco = C(7.5);
    EXPECT_EQ(pagamento.GetValorSemTroco(), C(42.5));

    TCancelamento cancelamento;
    ASSERT_NE(cancelamento.Bonus, nullptr);
    EXPECT_EQ(cancelamento.Bonus->Owner(), &cancelamento);
    ASSERT_NE(cancelamento.Participante, nullptr);

    TDevolucao devolucao("001123");
    EXPECT_TRUE(devolucao.MotivoObrigatorio);
    EXPECT_EQ(devolucao.TipoOperacao, TEnumDevolucaoTipoOperacao::dtoDevolucao);
    EXPECT_EQ(devolucao.Parceiro, nullptr);
}

TEST(FechaCaixa, ClosingTotalsOverTheCounts) {
    TFechaCaixa fecha(Variant(std::string("001999")));
    EXPECT_EQ(fecha.Chave, "");
    EXPECT_EQ(fecha.Situacao, TEnumSituacaoFechaCaixa::fcAberto);
    EXPECT_EQ(fecha.ValorFechamento(), Currency());
    EXPECT_EQ(fecha.ValorDiferenca(), Currency());

    struct Contado {
        double apurado, cancelado, contado;
    } contagens[] = {{100, 10, 95}, {50, 0, 50}};
    for (const auto& c : contagens) {
        auto contagem = std::make_unique<TContagem>(Variant(), &fecha);
        contagem->ValorApurado = C(c.apurado);
        contagem->ValorCancelado = C(c.cancelado);
        contagem->ValorContado = C(c.contado);
        fecha.CaixaContagens.Add(std::move(contagem));
    }
    EXPECT_EQ(fecha.CaixaContagens[0]->ValorFechamento(), C(90));
    EXPECT_EQ(fecha.CaixaContagens[0]->ValorDiferenca(), C(5));
    EXPECT_EQ(fecha.CaixaContagens[0]->FechaCaixa(), &fecha);
    EXPECT_EQ(fecha.TotalValorApurado(), C(150));
    EXPECT_EQ(fecha.TotalValorCancelado(), C(10));
    EXPECT_EQ(fecha.TotalValorContado(), C(145));
    EXPECT_EQ(fecha.ValorFechamento(), C(140));
    EXPECT_EQ(fecha.ValorDiferenca(), C(5));

    try {
        TContagem semFechamento(Variant(), nullptr);
        FAIL() << "a count without its closing";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TContagem.Create - Fechamento de caixa não informado");
    }
}

TEST(ReducaoZ, TotaliserCodes) {
    struct Caso {
        const char* tipo;
        double aliquota;
        const char* totali;
        const char* tiptot;
    } casos[] = {
        {"T", 18, "1800", "M"},   {"T", 7, "0700", "M"},  {"S", 2.5, "0250", "S"}, {"T", 12.345, "1234", "M"},
        {"T", 100, "10000", "M"}, {"F", 0, "SUBS", "O"},  {"I", 0, "ISEN", "O"},   {"N", 0, "NAOT", "O"},
        {"C", 0, "CANC", "O"},    {"DT", 0, "DESC", "O"}, {"AT", 0, "ACRE", "O"},  {"X", 18, "", "O"},
    };
    for (const auto& c : casos) {
        TReducaoZTotalizador t;
        t.Tipo = c.tipo;
        t.Aliquota = C(c.aliquota);
        EXPECT_EQ(t.Totali(), c.totali) << c.tipo << " " << c.aliquota;
        EXPECT_EQ(t.Tiptot(), c.tiptot) << c.tipo;
    }
}

TEST(ReducaoZ, ReplacedTotaliserListGoesBackToTheCaller) {
    TReducaoZ z(Variant(std::string("001002")));
    EXPECT_EQ(z.Chave, "001002");
    z.Totalizadores()->Add(std::make_unique<TReducaoZTotalizador>());
    auto antiga = z.SetTotalizadores(std::make_unique<TListaReducaoZTotalizador>());
    EXPECT_EQ(antiga->Count(), 1);
    EXPECT_EQ(z.GetTotalizadores()->Count(), 0);
}

TEST(Recebimento, InstalmentWriters) {
    struct Caso {
        const char* escrito;
        const char* parcela;
        const char* original;
    } casos[] = {
        {"1", " 1", " 1"}, {" 7 ", " 7", " 7"}, {"123", "12", "12"}, {"", "", "  "}, {"  ", "", "  "},
    };
    for (const auto& c : casos) {
        TRecebimento r;
        r.SetNumeroParcela(c.escrito);
        r.SetNumeroSubParcela(c.escrito);
        r.SetSubParcelaOriginal(c.escrito);
        EXPECT_EQ(r.NumeroParcela(), c.parcela) << '"' << c.escrito << '"';
        EXPECT_EQ(r.NumeroSubParcela(), c.parcela) << '"' << c.escrito << '"';
        EXPECT_EQ(r.SubParcelaOriginal(), c.original) << '"' << c.escrito << '"';
    }
    TRecebimento r(TRecebimentoHelper::ConcatenaChave("001", "0000000012", " 1", " 2"));
    EXPECT_EQ(r.Chave, "0010000000012 1 2");
    r.SetCupomFiscal("  123456789 ");
    r.SetCodigoOutros(" ABCDEFG");
    EXPECT_EQ(r.CupomFiscal(), "12345678");
    EXPECT_EQ(r.CodigoOutros(), "ABCDE");
    EXPECT_EQ(r.NossoNumero, "");
}

// Receivables with the given instalment and sub-instalment texts, in that order.
std::unique_ptr<TListaRecebimento> Lista(std::initializer_list<std::pair<const char*, const char*>> parcelas) {
    auto lista = std::make_unique<TListaRecebimento>();
    for (const auto& [parcela, sub] : parcelas) {
        auto r = std::make_unique<TRecebimento>(std::string(parcela) + "/" + sub);
        r->SetNumeroParcela(parcela);
        r->SetNumeroSubParcela(sub);
        lista->Add(std::move(r));
    }
    return lista;
}

TEST(Recebimento, LookUpsByInstalment) {
    auto lista = Lista({{"1", "1"}, {"1", "3"}, {"1", "2"}, {"1", ""}, {"2", ""}});
    EXPECT_EQ(TRecebimentoHelper::GetNrUltimaSubParcela(lista.get()), 3);
    TListaRecebimento vazia;
    EXPECT_EQ(TRecebimentoHelper::GetNrUltimaSubParcela(&vazia), 0);

    TRecebimento* r = TRecebimentoHelper::GetRecebimentoPelaParcela(lista.get(), 1, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Chave, "1/");
    EXPECT_EQ(TRecebimentoHelper::GetRecebimentoPelaParcela(lista.get(), 1, 2)->Chave, "1/2");
    EXPECT_EQ(TRecebimentoHelper::GetRecebimentoPelaParcela(lista.get(), 3, 0), nullptr);
    try {
        TRecebimentoHelper::GetRecebimentoPelaParcela(nullptr, 1, 0);
        FAIL() << "no list";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Lista de recebimentos não foi informada. [GetRecebimentoPelaParcela]");
    }
}

TEST(Recebimento, Ordering) {
    auto lista = Lista({{"1", "1"}, {"2", "1"}, {"1", "2"}});
    lista->Sort<TRecebimentoComparerParcela>();
    EXPECT_EQ((*lista)[0]->Chave, "2/1");
    EXPECT_EQ((*lista)[1]->Chave, "1/2");
    EXPECT_EQ((*lista)[2]->Chave, "1/1");

    TListaRecebimento porVencimento;
    for (double data : {45300.75, 45290.0, 45300.25, 45295.5}) {
        auto r = std::make_unique<TRecebimento>(std::to_string(data));
        r->DataVencimento = TDateTime(data);
        porVencimento.Add(std::move(r));
    }
    porVencimento.OrderByVencimento();
    EXPECT_EQ(static_cast<double>(porVencimento[0]->DataVencimento), 45290.0);
    EXPECT_EQ(static_cast<double>(porVencimento[1]->DataVencimento), 45295.5);
    // the same day: the time of day does not reorder them
    EXPECT_EQ(static_cast<double>(porVencimento[2]->DataVencimento), 45300.75);
    EXPECT_EQ(static_cast<double>(porVencimento[3]->DataVencimento), 45300.25);
}

TEST(Bonus, LinksTakeOnlyTheirOwnClass) {
    TBonus bonus;
    TCupomFiscal cupom;
    bonus.SetDocEmitido(&cupom);
    EXPECT_EQ(bonus.DocEmitido(), &cupom);
    TRecebimento recebimento;
    try {
        bonus.SetDocEmitido(&recebimento);
        FAIL() << "a receivable taken for a document";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Documento do bônus não é um objeto do tipo TDocEmitido.");
    }
    EXPECT_EQ(bonus.DocEmitido(), &cupom); // left as it was
    bonus.SetDocEmitido(nullptr);
    EXPECT_EQ(bonus.DocEmitido(), nullptr);

    bonus.SetRecebimento(&recebimento);
    EXPECT_EQ(bonus.Recebimento(), &recebimento);
    EXPECT_THROW(bonus.SetRecebimento(&cupom), Exception);
    TContaCorrente conta;
    bonus.SetContaCorrente(&conta);
    try {
        bonus.SetContaCorrente(&recebimento);
        FAIL() << "a receivable taken for a current-account entry";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Conta Corrente do bônus não é um objeto do tipo TContaCorrente.");
    }
    EXPECT_EQ(bonus.ContaCorrente(), &conta);

    // A voucher handed over lives with the bonus, also when the bonus moves, until a link replaces it.
    auto propria = std::make_unique<TContaCorrente>();
    propria->Sequen = "       555";
    bonus.AdotaContaCorrente(std::move(propria));
    TBonus movido = std::move(bonus);
    ASSERT_NE(movido.ContaCorrente(), nullptr);
    movido.SetContaCorrente(movido.ContaCorrente()); // relinking its own voucher keeps it
    EXPECT_EQ(dynamic_cast<TContaCorrente&>(*movido.ContaCorrente()).Sequen, "       555");
    movido.SetContaCorrente(&conta);
    EXPECT_EQ(movido.ContaCorrente(), &conta);
    movido.AdotaContaCorrente(nullptr);
    EXPECT_EQ(movido.ContaCorrente(), nullptr);

    EXPECT_EQ(TContaCorrenteHelper::MontaChave("001", ""), "");
    EXPECT_EQ(TContaCorrenteHelper::MontaChave("001", "12"), "00112");
}

TEST(Cheque, SituationLetters) {
    TCheque cheque;
    EXPECT_EQ(cheque.SituacaoChequeStr(), "A");
    for (const char* letra : {"A", "X", "B", "C", "U", "D", "G", "V", "I", "P", "R", "S"}) {
        cheque.SetSituacaoChequeStr(letra);
        EXPECT_EQ(cheque.SituacaoChequeStr(), letra);
    }
    cheque.SetSituacaoChequeStr("V");
    cheque.SetSituacaoChequeStr("Z");
    EXPECT_EQ(cheque.SituacaoCheque, TEnumSituacaoCheque::scDevolvido);
    cheque.SetSituacaoChequeStr("v");
    EXPECT_EQ(cheque.SituacaoCheque, TEnumSituacaoCheque::scDevolvido);
}

TEST(RecebimentoDeCliente, KindsAndKeyParts) {
    struct Caso {
        const char* texto;
        TEmunTipoRecCli tipo;
    } casos[] = {
        {"1", TEmunTipoRecCli::trParcela},         {"2", TEmunTipoRecCli::trChequeProprio},
        {"3", TEmunTipoRecCli::trTitulo},          {"4", TEmunTipoRecCli::trCorrespondenteBancario},
        {"5", TEmunTipoRecCli::trContaCorrente},   {"6", TEmunTipoRecCli::trChequeTerceiro},
        {"7", TEmunTipoRecCli::trLimiteDeCredito}, {"8", TEmunTipoRecCli::trOutros},
        {"", TEmunTipoRecCli::trOutros},           {"11", TEmunTipoRecCli::trOutros},
    };
    for (const auto& c : casos) {
        TRecebimentoDeCliente r;
        r.SetTipoStr(c.texto);
        EXPECT_EQ(r.Tipo, c.tipo) << c.texto;
    }

    TRecebimentoDeClienteParcela parcela;
    parcela.Chave = "0010000012345 3";
    EXPECT_EQ(parcela.Filial(), "001");
    EXPECT_EQ(parcela.Sequenciador(), "0000012345");
    EXPECT_EQ(parcela.Parcela(), " 3");
    parcela.Acrescimos = C(1);
    parcela.Juros = C(2);
    parcela.Multa = C(3);
    parcela.Desconto = C(0.5);
    parcela.Abatimento = C(1.5);
    EXPECT_EQ(parcela.DescontoAcrescimo(), C(4));

    TRecebimentoDeClienteLimiteDeCredito limite;
    limite.Chave = "00100012342";
    EXPECT_EQ(limite.FilialCliente(), "001");
    EXPECT_EQ(limite.CodidoCliente(), "000123");
    EXPECT_EQ(limite.TipoCCC(), 42);
    limite.Chave = "001000123";
    EXPECT_THROW(limite.TipoCCC(), EConvertError);
    limite.Chave = "001000123X";
    EXPECT_THROW(limite.TipoCCC(), EConvertError);
}

TEST(Financeiro, TransferOwnsItsEntryAndCheque) {
    TFinanceiro financeiro(Variant(std::string("001abc")));
    EXPECT_EQ(financeiro.Chave, "001abc");
    ASSERT_NE(financeiro.Cheque, nullptr);
    ASSERT_NE(financeiro.ContaCorrente, nullptr);
    EXPECT_FALSE(financeiro.Update);
    TSangriaOuReforco sangria("x");
    EXPECT_EQ(sangria.Uso, TEnumUsoCaixa::ucNaoInformado);
    sangria.Financeiro = &financeiro;
}

} // namespace

TEST(Transacao, ChequesPostingTotal) {
    TLancamentoFinanceiroCheques cheques("1");
    EXPECT_EQ(cheques.GetValorTotalCheques(), Currency());
    for (double v : {10.50, 20.25}) {
        auto cheque = std::make_unique<TLancamentoFinanceiroChequesCheque>();
        cheque->Valor = C(v);
        cheques.Cheques.push_back(std::move(cheque));
    }
    EXPECT_EQ(cheques.GetValorTotalCheques(), C(30.75));
}
