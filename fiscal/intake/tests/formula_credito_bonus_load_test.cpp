/*
 * Checks how three loaders turn parts of an Operacao element into objects: a formula with its
 * authoriser, a credit request and the bonuses of a sale. Each case parses markup into a reading
 * that also holds the transaction, gives the loader that transaction's address and compares the
 * fields of what comes back. The bonus cases fill the transaction first, because branch, end time,
 * user, document and account come from it and not from the markup. Operations that are not
 * implemented must raise a message naming class and method.
 */
#include "LeituraTransacao.h"

#include "fiscal/intake/KVUBonusLoadXMLDAO.h"
#include "fiscal/intake/KVUFormulaLoadXMLDAO.h"
#include "fiscal/intake/KVUSolicitaCreditoLoadXMLDAO.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

TEST(FormulaLoadXMLDAO, FormulaAndItsAuthoriser) {
    TLeituraTransacao l("<Operacao><Formula><Uso>3</Uso><Chave>001F1</Chave><Descricao>Número</Descricao>"
                        "<Autorizador>001GERENTE</Autorizador><Ativa>True</Ativa><Conteudo>SELECT 1</Conteudo>"
                        "<Validacao>False</Validacao></Formula></Operacao>");
    TFormulaLoadXMLDAO dao(&l.Transacao);
    EXPECT_EQ(dao.Query, nullptr);
    auto f = dao.NewFormula(l.Operacao()->Formula());
    EXPECT_EQ(f->Uso, TEnumFormulaUso::TEnumFormulaUsoServicoAdicionalNumero);
    EXPECT_EQ(f->Chave + "|" + f->Descricao + "|" + f->Conteudo, "001F1|Número|SELECT 1");
    ASSERT_NE(f->Autorizador, nullptr);
    EXPECT_EQ(f->Autorizador->Chave, "001GERENTE");
    EXPECT_EQ(f->Autorizador->Nome, "");
    EXPECT_TRUE(f->Ativa);
    EXPECT_FALSE(f->Validacao);

    // The same loader takes elements of another reading, since the element is an argument of the
    // call. Empty, 0 and 6 must all raise, where 3 was accepted above.
    for (const char* uso : {"", "0", "6"}) {
        TLeituraTransacao x(std::string("<Operacao><Formula><Uso>") + uso + "</Uso></Formula></Operacao>");
        EXPECT_THROW(dao.NewFormula(x.Operacao()->Formula()), EEnumeradorInvalido) << uso;
    }
    EXPECT_EQ(Erro([&] { dao.NewFormula(); }), "TFormulaLoadXMLDAO.NewFormula não implementado.");
    EXPECT_EQ(Erro([&] { dao.CarregaLista(); }), "TFormulaLoadXMLDAO.CarregaLista não implementado.");
}

TEST(SolicitaCreditoLoadXMLDAO, RequestKeepsItsWholeId) {
    TLeituraTransacao l("<Operacao><SolicitaCredito><Id>12345678901</Id><Documento>9</Documento>"
                        "<ValorSolicitado>1,500.00</ValorSolicitado><Observacao>o</Observacao></SolicitaCredito>"
                        "</Operacao>");
    TSolicitaCreditoLoadXMLDAO dao(&l.Transacao);
    EXPECT_EQ(dao.Query, nullptr);
    auto s = dao.NewSolicitaCredito(l.Operacao()->SolicitaCredito());
    // The value is above 2147483647, so a 32-bit Id would not hold it.
    EXPECT_EQ(s->Id, 12345678901);
    // The comma is a thousands separator and is dropped: 1,500.00 is read as 1500.00.
    EXPECT_EQ(s->ValorSolicitado, C("1500.00"));
    EXPECT_EQ(s->Observacao, "o");
    // Exponent notation is refused for an integer, so 1e3 is not read as 1000.
    TLeituraTransacao x("<Operacao><SolicitaCredito><Id>1e3</Id></SolicitaCredito></Operacao>");
    EXPECT_EQ(Erro([&] { dao.NewSolicitaCredito(x.Operacao()->SolicitaCredito()); }),
              "'1e3' is not a valid integer value");
    EXPECT_EQ(Erro([&] { dao.NewSolicitaCredito(); }),
              "TSolicitaCreditoLoadXMLDAO.NewSolicitaCredito não implementado.");
}

namespace {

// The second bonus has a lower-case type, a place of two characters and no quantity, to reach the
// fallbacks that the first one does not.
const char* const DoisBonus =
    "<Operacao><BonusDaTransacao>"
    "<Bonus><ParticipanteChave>001000123</ParticipanteChave><ParticipanteIdInclusao>5</ParticipanteIdInclusao>"
    "<ParticipanteLocalInclusao>001002</ParticipanteLocalInclusao><Quantidade>12.50</Quantidade><Tipo>X</Tipo>"
    "<Historico>venda</Historico></Bonus>"
    "<Bonus><Tipo>x</Tipo><ParticipanteLocalInclusao>01</ParticipanteLocalInclusao></Bonus>"
    "</BonusDaTransacao></Operacao>";

// The loader ends with this call, so the list must stand without it. The bonuses still point to
// the transaction in l, which must therefore outlive the list.
std::unique_ptr<TListaObjetos<TBonus>> Bonus(TLeituraTransacao& l) {
    TBonusLoadXMLDAO dao(&l.Transacao, l.Operacao()->BonusDaTransacao());
    EXPECT_EQ(dao.Query, nullptr);
    return dao.NewListaBonus();
}

} // namespace

TEST(BonusLoadXMLDAO, BonusOfASale) {
    TLeituraTransacao l(DoisBonus);
    TUsuario usuario("001JOAO");
    TDocEmitido documento("0010000000012");
    TContaCorrente conta("0010000000007");
    l.Transacao.Filial = "001";
    l.Transacao.Fim = EncodeDateTime(2024, 3, 5, 18, 40, 0, 0);
    l.Transacao.Usuario = &usuario;
    l.Transacao.DocEmitido = &documento;
    l.Transacao.ContaCorrente = &conta;
    auto lista = Bonus(l);
    ASSERT_EQ(lista->size(), 2u);
    const TBonus& b = *(*lista)[0];
    EXPECT_EQ(b.Owner(), &l.Transacao);
    EXPECT_EQ(b.Filial, "001");
    EXPECT_EQ(b.DataOperacao, l.Transacao.Fim);
    EXPECT_EQ(b.DataResgate + b.DataInclusao, 0.0);
    EXPECT_EQ(b.Valor, C("12.50"));
    EXPECT_EQ(b.Tipo, TEnumTipoBonus::tbBonusVendas);
    EXPECT_EQ(b.Historico, "venda");
    ASSERT_NE(b.Parceiro, nullptr);
    // The first three characters of 001000123 are the branch 001 and the rest is the customer code
    // 000123.
    EXPECT_EQ(b.Parceiro->Chave + "|" + b.Parceiro->FilCli + "|" + b.Parceiro->CodCli, "001000123|001|000123");
    EXPECT_EQ(b.Parceiro->ChaveCheckout()->Filial + "|" + b.Parceiro->ChaveCheckout()->NumeroECF, "001|002");
    EXPECT_EQ(b.Parceiro->ChaveCheckout()->Chave, 5);
    ASSERT_NE(b.Usuario, nullptr);
    // The user is a separate object with the same key, whereas the document and the account below
    // are the transaction's own pointers.
    EXPECT_NE(b.Usuario.get(), &usuario);
    EXPECT_EQ(b.Usuario->Chave, "001JOAO");
    EXPECT_EQ(b.DocEmitido(), &documento);
    EXPECT_EQ(b.ContaCorrente(), &conta);
    EXPECT_EQ(b.Recebimento(), nullptr);

    const TBonus& c = *(*lista)[1];
    // The type letter is case-sensitive: X gave a sales bonus, x falls to the other kind.
    EXPECT_EQ(c.Tipo, TEnumTipoBonus::tbBonusOutros);
    // A place of fewer than three characters goes whole to Filial and leaves NumeroECF empty.
    EXPECT_EQ(c.Parceiro->ChaveCheckout()->Filial + "|" + c.Parceiro->ChaveCheckout()->NumeroECF, "01|");
    EXPECT_EQ(c.DocEmitido(), &documento);
    EXPECT_NE(c.Usuario.get(), b.Usuario.get());
}

TEST(BonusLoadXMLDAO, WithoutDocumentOrUser) {
    TLeituraTransacao l(DoisBonus);
    TUsuario usuario("001JOAO");
    l.Transacao.Usuario = &usuario;
    auto lista = Bonus(l);
    ASSERT_EQ(lista->size(), 2u);
    EXPECT_EQ((*lista)[0]->DocEmitido(), nullptr);
    EXPECT_EQ((*lista)[0]->ContaCorrente(), nullptr);

    l.Transacao.Usuario = nullptr;
    EXPECT_EQ(Erro([&] { Bonus(l); }), "Usuário do bônus não informado.");
    TLeituraTransacao vazia("<Operacao><BonusDaTransacao/></Operacao>");
    // No user is set on this reading, yet an empty element gives an empty list and not the
    // missing-user error.
    EXPECT_TRUE(Bonus(vazia)->empty());
    TLeituraTransacao ruim("<Operacao><BonusDaTransacao><Bonus><Quantidade>1;0</Quantidade></Bonus></BonusDaTransacao>"
                           "</Operacao>");
    // With the user set, the quantity is what makes the load fail.
    ruim.Transacao.Usuario = &usuario;
    EXPECT_EQ(Erro([&] { Bonus(ruim); }), "'1;0' is not a valid floating point value");
    EXPECT_EQ(Erro([&] { TBonusLoadXMLDAO(&l.Transacao, nullptr).CarregaLista(); }),
              "TBonusLoadXMLDAO.CarregaLista não implementado.");
}
