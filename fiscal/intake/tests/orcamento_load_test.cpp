/*
 * Checks the order that loading attaches to a service-order or pre-sale transaction: header,
 * customer, addresses, items, equipment, task and the link to the issued document. Two cases load
 * the same sample file and pick transactions from it by key; the third builds small documents
 * inline and compares the message of the refusal. Much of what is checked is identity, that is,
 * whether the order shares an object with the transaction or has one of its own.
 */
#include "CargaCheckout.h"

#include "shared/domain/KVUEquipamento.h"
#include "shared/domain/KVUModulo.h"
#include "shared/domain/KVUOrcamentoItem.h"
#include "shared/domain/KVUSituacaoDeTarefa.h"
#include "shared/domain/KVUTarefa.h"
#include "shared/domain/KVUTipoDeTarefa.h"

#include <gtest/gtest.h>

namespace {

// Raises with the transaction's key when there is no order, so a test fails with a readable
// message and not on a null pointer. The result refers to the transaction's order, so the fixture
// has to stay in scope while it is used.
TOrcamento& Orc(TTransacao& t) {
    if (!t.Orcamento)
        throw Exception("Transação " + t.Chave + " sem orçamento");
    return *t.Orcamento;
}

} // namespace

TEST(OrcamentoLoadXMLDAO, ServiceOrderHeaderItemsEquipmentAndTask) {
    TCargaFixture f("carga-dav.xml");
    TTransacao& t = f["1"];
    TOrcamento& o = Orc(t);
    EXPECT_EQ(o.TipoPedido, TEnumTipoPedido::tpDAVOS);
    EXPECT_EQ(o.SituacaoOrc, TEnumSituacaoOrc::TEnumSituacaoOrc_EmAberto);
    EXPECT_EQ(o.Filial, "001");
    // The order gives its transaction as a more general type. This cast is not checked at run time
    // and relies on the object being a TTransacao.
    auto& ref = static_cast<TTransacao&>(*o.Transacao());
    EXPECT_EQ(ref.Chave + "|" + ref.Filial + "|" + ref.NumeroECF + "|" + std::to_string(ref.IdNoServidor),
              "1|001|003|900");
    // The number is filled with zeros to eight digits: 555 becomes 00000555.
    EXPECT_EQ(o.NumeroPedido(), "00000555");
    EXPECT_EQ(o.TabelaDePrecosOrc()->Codigo, 5);
    // Dates count in days, so 2.0 means two days after the start of the transaction. The
    // comparison allows for floating-point rounding in the subtraction.
    EXPECT_DOUBLE_EQ(o.DataValidade - t.Inicio, 2.0);
    EXPECT_DOUBLE_EQ(o.DataPrimeiroVencimento - t.Inicio, 1.0);
    EXPECT_EQ(o.UsuarioOrc()->Chave, "001JOAO");
    EXPECT_EQ(o.ValorTotalOrc, C("95.00"));
    EXPECT_EQ(o.PlanoDePagamento()->Codigo, "010");
    EXPECT_EQ(o.UsuarioVendedor()->Nome, "Ana");
    EXPECT_EQ(o.ObservacaoOrc, "controle");
    EXPECT_TRUE(o.ReservaOrc);
    EXPECT_EQ(o.SituacaoAprovacaoCredito, TEnumSituacaoAprovacaoCredito::TEnumAprovacaoCredito_Aprovado);
    // A registered customer: the order's own partner with the participant's key.
    EXPECT_NE(o.ParceiroCliente(), t.Participante);
    EXPECT_EQ(o.ParceiroCliente()->Chave, "001000123");
    // The participant's first address, not the order's.
    TEndereco* primeiro = t.Participante->EnderecoList()[0];
    // The three address roles point to one and the same object here, not to copies.
    EXPECT_EQ(o.EnderecoCobranca(), primeiro);
    EXPECT_EQ(o.EnderecoEntrega(), primeiro);
    EXPECT_EQ(o.EnderecoFatura(), primeiro);

    ASSERT_EQ(o.Itens()->Count(), 2);
    TOrcamentoItem& i1 = *o.Itens()->Items(0);
    EXPECT_EQ(i1.OrdemItem, 1);
    EXPECT_EQ(i1.NumeroItem, 1);
    // A discount is held as a negative amount and a surcharge as a positive one, as the 5.00 of
    // the second item shows. The apportioned share below keeps the sign: -1.00 here and 0.50
    // there.
    EXPECT_EQ(i1.DescAcresc, C("-10.00"));
    EXPECT_EQ(i1.vTotal, C("90.00"));
    EXPECT_EQ(i1.vUnitario, C("22.50"));
    EXPECT_EQ(i1.vEntregue, C("25.00"));
    EXPECT_EQ(i1.VlrDescAcrescRateado, C("-1.00"));
    EXPECT_EQ(i1.SituacaoItemOrcamento, TEnumSituacaoItemOrc::soReservado);
    EXPECT_EQ(i1.Promocao, TEnumPromocaoItemOrc::poPromocional);
    EXPECT_EQ(i1.ProdutoServico()->Chave, "0010000042");
    EXPECT_EQ(i1.BaseICMS, C("90.00"));
    EXPECT_TRUE(i1.CobertoPelaGarantia);
    EXPECT_EQ(i1.Usuario()->Chave, "001JOAO");
    EXPECT_EQ(i1.Estoque()->Chave, "0");
    TOrcamentoItem& i2 = *o.Itens()->Items(1);
    EXPECT_EQ(i2.DescAcresc, C("5.00"));
    EXPECT_EQ(i2.VlrDescAcrescRateado, C("0.50"));
    EXPECT_EQ(i2.Promocao, TEnumPromocaoItemOrc::poNaoPromocional);

    TEquipamento& e = *o.Equipamento();
    EXPECT_EQ(e.Filial, "001");
    EXPECT_EQ(e.DescricaoEquipamento + "|" + e.DescricaoMarcaLivre + "|" + e.NumeroSerie, "TV 42|Marca X|SN1");
    EXPECT_EQ(e.Endereco()->Chave, "0010007");
    TTarefa& tarefa = *o.Tarefa();
    EXPECT_EQ(tarefa.Titulo, "Ordem de Serviço");
    EXPECT_EQ(tarefa.UsuarioRegistrador()->Chave, "001JOAO");
    // The responsible user is not the one who registered the task, so a mix-up of the two would
    // show.
    EXPECT_EQ(tarefa.UsuarioResponsavel()->Chave, "001PEDRO");
    EXPECT_EQ(tarefa.Tipo()->Codigo, 7);
    EXPECT_EQ(tarefa.Modulo()->Codigo, 8);
    EXPECT_EQ(tarefa.Situacao()->Codigo, 3);
    EXPECT_EQ(tarefa.Prioridade, 2);
    EXPECT_EQ(tarefa.Versao, "0");
    EXPECT_EQ(tarefa.Solicitacao + "|" + tarefa.Documentacao, "não liga|fonte");
    EXPECT_EQ(tarefa.DataFimProjetada, TextoParaDataHora("2024-03-20"));

    // The document of the same element goes to the order.
    auto* doc = dynamic_cast<TDocEmitido*>(o.DocEmitido());
    // The cast gives null for any other class, so this stops the test before the document is read.
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->SerieFiscal.Texto(), "003");
    EXPECT_EQ(doc->Itens()->Count(), 2);
}

TEST(OrcamentoLoadXMLDAO, CancelledEmptyOrderAndPreSale) {
    TCargaFixture f("carga-dav.xml");
    TOrcamento& c440 = Orc(f["2"]);
    EXPECT_EQ(c440.SituacaoOrc, TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado);
    EXPECT_EQ(c440.TipoPedido, TEnumTipoPedido::tpDAVOS);
    EXPECT_EQ(c440.NumeroPedido(), "00000556");
    EXPECT_EQ(c440.NumeroPedidoRE(), "00000556");
    EXPECT_EQ(static_cast<TTransacao&>(*c440.Transacao()).Chave, "2");
    // An order without items still has a list, which is empty and not null.
    EXPECT_EQ(c440.Itens()->Count(), 0);
    // The price table object also exists without a table; only its key is empty.
    EXPECT_EQ(c440.TabelaDePrecosOrc()->Chave, "");
    TOrcamento& c439 = Orc(f["3"]);
    EXPECT_EQ(c439.SituacaoOrc, TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado);
    // Even without a number of its own, the order shows the full width of eight digits, all zeros.
    EXPECT_EQ(c439.NumeroPedido(), "00000000");
    EXPECT_EQ(c439.NumeroPedidoRE(), "00000000");

    TTransacao& t4 = f["4"];
    TOrcamento& vazio = Orc(t4);
    EXPECT_EQ(vazio.TipoPedido, TEnumTipoPedido::tpDAVOS);
    // A customer without key: the participant itself, owned by the transaction.
    EXPECT_EQ(vazio.ParceiroCliente(), t4.Participante);
    // The key is the branch followed by the address number in four digits: 002 and 3 give 0020003.
    EXPECT_EQ(vazio.EnderecoEntrega()->Chave, "0020003");
    EXPECT_EQ(vazio.EnderecoEntrega()->CodFil, "002");
    EXPECT_EQ(vazio.EnderecoEntrega()->NumEnd, 3);
    EXPECT_EQ(vazio.EnderecoEntrega()->ChaveAlternativaParceiro()->NumeroECF, "004");
    EXPECT_EQ(vazio.EnderecoEntrega()->ChaveAlternativaEndereco, 17);
    EXPECT_EQ(vazio.EnderecoCobranca()->Chave, "0020001");
    // Billing and delivery are different objects here, unlike the first order, where one address
    // served every role.
    EXPECT_NE(vazio.EnderecoCobranca(), vazio.EnderecoEntrega());
    // The equipment takes the delivery address, including its alternative key 17, and not the
    // billing one.
    EXPECT_EQ(vazio.Equipamento()->Endereco()->Chave, "0020003");
    EXPECT_EQ(vazio.Equipamento()->Endereco()->ChaveAlternativaEndereco, 17);
    EXPECT_EQ(vazio.Tarefa()->Titulo, "Ordem de Serviço");

    TOrcamento& prevenda = Orc(f["5"]);
    EXPECT_EQ(prevenda.TipoPedido, TEnumTipoPedido::tpDAV);
    // A pre-sale still has a task and an equipment object; both are blank, so reading them needs
    // no null check.
    EXPECT_EQ(prevenda.Tarefa()->Titulo, "");
    EXPECT_EQ(prevenda.Equipamento()->DescricaoEquipamento, "");
}

TEST(OrcamentoLoadXMLDAO, OrdersThatAreRefused) {
    // Only the taxed quantity is given. It does not stand in for the item's own quantity, so the
    // item is refused.
    const std::string item = "<DocEmitidoItens><DocEmitidoItem><QuantidadeTributada>1</QuantidadeTributada>"
                             "</DocEmitidoItem></DocEmitidoItens>";
    // For type 60 a missing document gives the same message as a document without OS. The third
    // case includes OS to get past that check and reach the one on the item; the pre-sale of type
    // 50 reaches it without OS.
    struct {
        const char* Caso;
        std::string Transacao;
        std::string Erro;
    } const casos[] = {
        {"DAV-OS without OS", "<Tipo>60</Tipo><Operacao><DocEmitido><Numero>1</Numero></DocEmitido></Operacao>",
         "XML da Transação não contém tag OS."},
        {"DAV-OS without a document", "<Tipo>60</Tipo>", "XML da Transação não contém tag OS."},
        {"an item without quantity",
         "<Tipo>60</Tipo><Operacao><DocEmitido><TabelaDePrecosChave>001005</TabelaDePrecosChave><OS/>" + item +
             "</DocEmitido></Operacao>",
         "DAV/OS possui item sem quantidade."},
        {"the same in a pre-sale",
         "<Tipo>50</Tipo><VersaoSistema>X5.r1</VersaoSistema><Operacao><DocEmitido><TabelaDePrecosChave>001005"
         "</TabelaDePrecosChave>" +
             item + "</DocEmitido></Operacao>",
         "DAV/OS possui item sem quantidade."},
    };
    // Each text is wrapped in a transaction and loaded through the full entry point, so the
    // message is the one that a caller of CarregaTransacoes would get.
    for (const auto& c : casos)
        EXPECT_EQ(ErroDe([&] { CarregaTransacoes(Documento("<Transacao Id=\"1\">" + c.Transacao + "</Transacao>")); }),
                  c.Erro)
            << c.Caso;
}
