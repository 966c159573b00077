/*
 * Exercises, without a database, the sharing of price-table rows among workers, the building of
 * block D and the reading of the generator's dates. Divide passes rows through IniciaTabela,
 * Adiciona, FinalizaTabela and Aguarda, in that order; a worker writes its check's answer into the
 * record the row points at, so the record list has to outlive the division. A shared counter holds
 * a place for each worker not yet finished and has to return to zero. Dav makes orders in memory,
 * and PAF_D2 turns them into records on a generator whose connection is null.
 */
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "fiscal/paf/generator/KVURegistrosFiscora_assina.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Rows of a price table given to the division; the sizes of the workers as they start.
std::vector<int> Divide(
    int pLinhas, TRegistroP2List& pRegistros, TConfereP2 pConfere = [](const TDadosP2&) { return true; }) {
    std::vector<int> tamanhos;
    std::mutex trava;
    TDivisaoP2 divisao(std::move(pConfere), 4);
    // Set before IniciaTabela so that no worker starts unseen; the lock guards tamanhos in case
    // the hook is called from several threads.
    divisao.OnInicia = [&](int n) {
        std::lock_guard<std::mutex> t(trava);
        tamanhos.push_back(n);
    };
    divisao.IniciaTabela(pLinhas);
    for (int i = 0; i < pLinhas; ++i) {
        auto dados = std::make_unique<TDadosP2>();
        // The row carries a bare pointer into pRegistros, so the list must keep each record at its
        // address while it grows and must live until Aguarda returns.
        dados->RegP2 = &pRegistros.New();
        divisao.Adiciona(std::move(dados));
    }
    // Starts the last worker with whatever is left, even nothing: 24 rows fill twelve workers of 2
    // and still give a thirteenth of 0.
    divisao.FinalizaTabela();
    divisao.Aguarda();
    EXPECT_EQ(divisao.Contador().Valor(), 0);
    return tamanhos;
}

TEST(DivisaoP2, WorkersTakeOneMoreThanATwentyFourthOfTheRowsAndTheLastOneTheRest) {
    struct TCaso {
        int Linhas;
        int Cheios;
        int Tamanho;
        int Ultimo;
    };
    // The size is rows / 24 + 1 in whole numbers: 1000 / 24 = 41, so 42 per worker; 23 x 42 = 966
    // rows go to full workers and 34 to the last.
    const TCaso casos[] = {{0, 0, 0, 0}, {24, 12, 2, 0}, {100, 20, 5, 0}, {1000, 23, 42, 34}};
    for (const TCaso& c : casos) {
        TRegistroP2List registros;
        const std::vector<int> tamanhos = Divide(c.Linhas, registros);
        std::vector<int> esperado(static_cast<size_t>(c.Cheios), c.Tamanho);
        esperado.push_back(c.Ultimo);
        EXPECT_EQ(tamanhos, esperado) << c.Linhas << " linhas";
    }
}

TEST(DivisaoP2, EachRecordTakesItsChecksAnswerAndACheckThatRaisesLeavesTheRestOfItsWorkerInvalid) {
    TRegistroP2List registros;
    // 48 rows: workers of 3; in each worker the second row's check raises
    std::atomic<int> chamadas{0};
    Divide(48, registros, [&](const TDadosP2& d) {
        ++chamadas;
        if (d.vFILMAT == "raise")
            throw Exception("falha na conferência");
        return d.vFILMAT != "ruim";
    });
    // 48 / 24 + 1 = 3 rows a worker makes sixteen full workers. The count is atomic because they
    // may add to it at the same time.
    EXPECT_EQ(chamadas.load(), 48);
    for (const auto& r : registros)
        EXPECT_TRUE(r->RegistroValido);

    TContadorAssinaturas contador;
    TRegistroP2List lista;
    {
        TAssinaP2 trabalhador(contador, [](const TDadosP2& d) {
            if (d.vFILMAT == "raise")
                throw Exception("falha na conferência");
            return d.vFILMAT != "ruim";
        });
        EXPECT_EQ(contador.Valor(), 1);
        for (const char* filmat : {"bom", "ruim", "bom", "raise", "bom", "bom"}) {
            auto dados = std::make_unique<TDadosP2>();
            dados->vFILMAT = filmat;
            dados->RegP2 = &lista.New();
            trabalhador.add(std::move(dados));
        }
        // Runs on this thread, and the raised Exception does not leave it: the worker stops at the
        // fourth row and still gives its place in the count back.
        trabalhador.Execute();
        EXPECT_EQ(contador.Valor(), 0);
    }
    // Freeing a worker that has already run must not count down a second time, or this would read
    // -1.
    EXPECT_EQ(contador.Valor(), 0);
    std::vector<bool> validade;
    for (const auto& r : lista)
        validade.push_back(r->RegistroValido);
    // the rows after the failed check were never checked: nothing vouches for them
    EXPECT_EQ(validade, (std::vector<bool>{true, false, true, false, false, false}));

    // a worker freed without having run gives its place in the count back
    {
        TAssinaP2 parado(contador, [](const TDadosP2&) { return true; });
        EXPECT_EQ(contador.Valor(), 1);
    }
    EXPECT_EQ(contador.Valor(), 0);
}

TEST(DivisaoP2, ABuilderThatFailsWaitsForItsStartedWorkersBeforeItsRecordsGo) {
    std::atomic<int> conferidos{0};
    int iniciados = 0;
    try {
        // Declared before divisao and so destroyed after it: while the exception unwinds, the
        // division's destructor waits for the workers that still write into these records.
        TRegistroP2List registros;
        TDivisaoP2 divisao(
            [&](const TDadosP2&) {
                // The pause keeps workers busy when the builder throws, so a division that did not
                // wait would leave conferidos short of 143.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ++conferidos;
                return false;
            },
            2);
        divisao.OnInicia = [&](int n) { iniciados += n; };
        divisao.IniciaTabela(240);
        for (int i = 0; i < 240; ++i) {
            auto dados = std::make_unique<TDadosP2>();
            dados->RegP2 = &registros.New();
            divisao.Adiciona(std::move(dados));
            // 240 / 24 + 1 = 11 rows a worker. After i = 150 there are 151 rows in: thirteen
            // workers of 11 have started (143) and 8 rows wait in a fourteenth.
            if (i == 150)
                throw Exception("erro na consulta dos preços");
        }
        FAIL() << "sem erro";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "erro na consulta dos preços");
    }
    // every started worker ran to its end before the records were freed; the one not started never ran
    EXPECT_EQ(iniciados, 143);
    EXPECT_EQ(conferidos.load(), 143);
}

// A generator without database: the DAV builders work on the objects they are given.
TRegistrosFiscora Gerador() {
    // Returned as a temporary, the generator is built straight in the caller's variable, so the
    // class needs no copy or move. Dates are given as day/month/year.
    return TRegistrosFiscora(nullptr, "/tmp/", "x.txt", "001", "01/01/2025", "31/01/2025", "001", "1", "", "", "D",
                             "APP", "1", "MD5", "0206");
}

std::unique_ptr<TOrcamento> Dav(const std::string& pNumero, TEnumTipoPedido pTipo) {
    auto o = std::make_unique<TOrcamento>("001" + pNumero);
    o->TipoPedido = pTipo;
    o->SetNumeroPedidoPaf(pNumero);
    o->RegistroValido = true;
    return o;
}

TEST(BlocoD, DavsGiveTheirPrinterCustomerTotalsItemsAndChanges) {
    TKorvelList<TOrcamento> davs;
    {
        auto o = Dav("101", TEnumTipoPedido::tpDAV);
        o->ValorTotalOrc = Currency(-50);
        o->COOVendaDAV = " 000123 ";
        auto cliente = std::make_shared<TParceiro>("001     1");
        cliente->RazaoSocial = "Ana";
        cliente->UltNom = "Souza";
        cliente->Documento = "12345678909";
        o->SetObjParceiroCliente(cliente);
        auto ecf = std::make_unique<TECF>("001001");
        ecf->NumeroFabricacao = "BE0910101000112";
        ecf->Tipo = "ECF-IF";
        ecf->SetMarca("MARCA");
        ecf->Modelo = "MODELO X";
        ecf->MFAdicional = "A";
        o->SetObjECFImpressao(std::move(ecf));
        // One item for each sign: -5 must come out as a discount of 5 and +5 as a surcharge of 5,
        // the other field staying 0.
        for (int desc : {-5, 5}) {
            // The item is given the order's bare address; the order sits on the heap, so moving
            // its unique_ptr into davs later does not change that address.
            auto i = std::make_unique<TOrcamentoItem>(o.get(), true, false);
            i->NumeroItemPAF = desc < 0 ? 1 : 2;
            i->DescAcresc = Currency(desc);
            i->vUnitario = Currency(-10);
            i->QtdItem = Currency(2);
            i->vTotalSemDesc = Currency(-20);
            i->SituacaoItemOrcamentoPAF =
                desc < 0 ? TEnumSituacaoItemOrc::soCancelado : TEnumSituacaoItemOrc::soEmAberto;
            auto p = std::make_shared<TProdutoServico>();
            p->CodigoFiscal = "F10";
            p->Desmat = "Parafuso";
            p->TipoTributacao = TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado;
            p->PerIcm = Currency(-18);
            p->Medida = std::make_shared<TMedida>("UN");
            i->SetObjProdutoServico(p);
            o->Itens()->Add(std::move(i));
        }
        auto a = std::make_unique<TOrcamentoAlteracao>(o.get());
        a->TipoLog = TEnumTipoLogDAV::tlDAVAlteracao;
        a->ValorDesconto = Currency(-3);
        a->ValorAcrescimo = Currency(1);
        a->ValorUnitario = Currency(-7);
        a->ValorTotal = Currency(-7);
        a->Cancelado = true;
        a->RegistroValido = false;
        o->Alteracoes()->Add(std::move(a));
        davs.Add(std::move(o));
    }
    {
        auto o = Dav("102", TEnumTipoPedido::tpDAVOS);
        auto cliente = std::make_shared<TParceiro>("001     2");
        cliente->RazaoSocial = "Beta Ltda";
        cliente->UltNom = "Beta";
        // For a company the name is RazaoSocial alone; the first DAV's customer gets UltNom joined
        // to it, giving "Ana Souza".
        cliente->TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Juridica;
        o->SetObjParceiroCliente(cliente);
        o->RegistroValido = false;
        davs.Add(std::move(o));
    }
    // Neither printer nor customer is set, so PAF_D2 has to leave those fields empty instead of
    // following a null object.
    davs.Add(Dav("103", TEnumTipoPedido::tpPrevenda));

    TRegistrosFiscora g = Gerador();
    TRegistroD2List d2;
    g.PAF_D2(&davs, d2);
    ASSERT_EQ(d2.Count(), 3);

    const TRegistroD2& a = d2.Items(0);
    EXPECT_EQ(a.NUM_FAB, "BE0910101000112");
    EXPECT_EQ(a.MARCA_ECF, "MARCA");
    EXPECT_EQ(a.NUM_DAV, "0000000000101");
    EXPECT_EQ(a.TIT_DAV, "ORÇAMENTO");
    EXPECT_EQ(a.VLT_DAV, Currency(50));
    EXPECT_EQ(a.COO_DFV, "000123");
    EXPECT_EQ(a.NOME_CLIENTE, "Ana Souza");
    EXPECT_EQ(a.CPF_CNPJ, "12345678909");
    EXPECT_TRUE(a.RegistroValido);
    ASSERT_EQ(a.RegistroD3.Count(), 2);
    const TRegistroD3& desconto = a.RegistroD3.Items(0);
    EXPECT_EQ(desconto.VL_DESCTO, Currency(5));
    EXPECT_EQ(desconto.VL_ACRES, Currency(0));
    EXPECT_EQ(desconto.VL_UNIT, Currency(10));
    EXPECT_EQ(desconto.VL_TOTAL, Currency(20));
    EXPECT_EQ(desconto.ALIQ, Currency(18));
    EXPECT_EQ(desconto.SIT_TRIB, "T");
    EXPECT_EQ(desconto.UNI_ITEM, "UN");
    EXPECT_EQ(desconto.IND_CANC, "S");
    const TRegistroD3& acrescimo = a.RegistroD3.Items(1);
    EXPECT_EQ(acrescimo.VL_DESCTO, Currency(0));
    EXPECT_EQ(acrescimo.VL_ACRES, Currency(5));
    EXPECT_EQ(acrescimo.IND_CANC, "N");
    ASSERT_EQ(a.RegistroD4.Count(), 1);
    const TRegistroD4& mudanca = a.RegistroD4.Items(0);
    EXPECT_EQ(mudanca.NUM_DAV, "0000000000101");
    EXPECT_EQ(mudanca.TIP_ALT, "A - Alteração");
    EXPECT_EQ(mudanca.VL_DESCTO, Currency(-3)); // the change log keeps the sign
    EXPECT_EQ(mudanca.VL_ACRES, Currency(1));
    EXPECT_EQ(mudanca.VL_UNIT, Currency(7));
    EXPECT_EQ(mudanca.IND_CANC, "S");
    EXPECT_FALSE(mudanca.RegistroValido);

    const TRegistroD2& os = d2.Items(1);
    EXPECT_EQ(os.TIT_DAV, "ORDEM DE SERVIÇO");
    EXPECT_EQ(os.NOME_CLIENTE, "Beta Ltda");
    EXPECT_FALSE(os.RegistroValido);
    EXPECT_EQ(os.NUM_FAB, "");
    EXPECT_EQ(os.MODELO_ECF, "");
    EXPECT_EQ(os.RegistroD3.Count(), 0);
    EXPECT_EQ(os.RegistroD4.Count(), 0);

    const TRegistroD2& semNada = d2.Items(2);
    EXPECT_EQ(semNada.TIT_DAV, "PRÉ-VENDA");
    EXPECT_EQ(semNada.NOME_CLIENTE, "");
    EXPECT_EQ(semNada.CPF_CNPJ, "");
}

TEST(Gerador, DatesConvertAndZIsTheDayOfOneReduction) {
    TRegistrosFiscora g = Gerador();
    EXPECT_EQ(g.DataInicial(), EncodeDate(2025, 1, 1));
    EXPECT_EQ(g.DataFinal(), EncodeDate(2025, 1, 31));
    EXPECT_FALSE(g.ReducaoZ());
    EXPECT_FALSE(g.ACBrPAF->AssinarArquivo());
    // A lower-case z in place of the final date also asks for one reduction; the final date is
    // then the initial one, 10 January.
    TRegistrosFiscora z(nullptr, "/tmp/", "x.txt", "001", "10/01/2025", "z", "001", "", "", "", "", "", "", "", "");
    EXPECT_TRUE(z.ReducaoZ());
    EXPECT_EQ(z.DataFinal(), EncodeDate(2025, 1, 10));
    EXPECT_THROW(
        TRegistrosFiscora(nullptr, "/tmp/", "x.txt", "001", "31/02/2025", "Z", "001", "", "", "", "", "", "", "", ""),
        EConvertError);
}

} // namespace
