// Bank accounts and bank titles against the test cluster: the account query with its filters and conversions,
// counters, return codes and rejection reasons; the titles of a period grouped by account, the row mapping with
// its bank-number rule and messages, bank numbers from the database, title processing and inconsistent documents.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUContaBancariaDAO.h"
#include "fiscal/documents/KVUTituloBancarioDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace korvel::test;

// Branch 001's own partner (code 0) with an address; accounts A (bank stored "001", wallets 18 and 19), B (bank
// stored "  1", agency and account unpadded, wallet 0), C (bank 237, wallet 9) and D (A's bank account under
// branch 002 with wallet 19, inserted first).
constexpr const char* kContas = R"(
INSERT INTO kv_mun (codigo, nomcid, sigest) VALUES ('3550308', 'São Paulo', 'SP');
INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip, filend, numend) VALUES
    ('001', '     0', 'Comercial Centro Ltda', '11222333000181', 5, '001', 1);
INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, codcid, sigest, codpai) VALUES
    ('001', '     0', '001', 1, 'Rua Direita', '100', 'Centro', '3550308', 'SP', '1058');
INSERT INTO td_bco (cbanco, nbanco) VALUES ('001', 'Banco Nacional'), ('237', 'Banco Comercial');
INSERT INTO kv_crb (codtab, descrb, apecrb) VALUES (1, 'Simples', 'SIMPLES');
INSERT INTO kv_cta (codfil, sequen, tipcta) VALUES ('002', '1', 'N'), ('001', '1', 'N'), ('001', '2', 'N'),
    ('001', '3', 'N'), ('001', '4', 'N');
INSERT INTO kv_ctb (filcta, seqcta, tipcta, tipctb, codbco, numage, digage, ctacrr, digcrr) VALUES
    ('002', '1', 'N', 'C', '001', '01234', '5', '0000012345', '6'),
    ('001', '1', 'N', 'C', '001', '01234', '5', '0000012345', '6'),
    ('001', '2', 'N', 'C', '  1', '777', '1', '55', '2'),
    ('001', '3', 'N', 'C', '237', '00456', '7', '0000054321', '0'),
    ('001', '4', 'N', 'C', '001', '01234', '5', '0000012345', '6');
INSERT INTO td_cob (codtab, descob, tipcta, filcta, seqcta, tipctb, codccb) VALUES
    (1, 'A', 'N', '001', '1', 'C', 18), (2, 'B', 'N', '001', '2', 'C', 0), (3, 'C', 'N', '001', '3', 'C', 9),
    (4, 'D', 'N', '002', '1', 'C', 19), (5, 'A19', 'N', '001', '4', 'C', 19);
INSERT INTO kv_ccb (codbco, codccb, carbco, tipdoc, frmcad, emiblq, locpag, codcrb, carccb, dtrblq) VALUES
    ('001', 18, '18', 2, 1, 2, 'Em qualquer banco', 1, '2', NULL),
    ('001', 19, '19', 1, 3, 4, NULL, NULL, NULL, '3'),
    ('  1', 0, '17', 1, 2, 1, NULL, NULL, NULL, '1'),
    ('237', 9, '09', 2, 1, 2, NULL, NULL, '5', NULL);
INSERT INTO kv_ctbxccb (codbco, numage, ctacrr, codccb, codcnv, codced, codmod, layrem, seqrem, laybol) VALUES
    ('001', '01234', '0000012345', 18, '123456', '999', '019', 400, 5, 'C'),
    ('001', '01234', '0000012345', 19, '1234567', '888', NULL, 240, 1, NULL),
    ('  1', '777', '55', 0, '12-34.567', NULL, NULL, NULL, NULL, NULL),
    ('237', '00456', '0000054321', 9, '2345678', NULL, NULL, 240, 3, 'F');
INSERT INTO kv_ecb (codbco, codecb, sigecb) VALUES ('001', 2, 'DM'), ('237', 2, 'DS');
)";

// Sales of 10/03/2026 of the customer 42 (a natural person) with one title each: 1 and 2 on A's wallet 18, 3 on
// wallet 19, 4 on wallet 18 again, 5 on C at 23:59:59.5 of the 11th, 6 on A on the 12th.
constexpr const char* kTitulos = R"(
UPDATE kv_cli SET ultnom = 'Souza', flgtip = 0, filend = '001', numend = 1 WHERE codcli = '    42';
INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numero, bairro, codcid, sigest, codpai) VALUES
    ('001', '    42', '001', 1, 'Rua B', '2', 'Vila', '3550308', 'SP', '1058'),
    ('001', '    42', '001', 2, 'Rua Cobrança', '3', NULL, '3550308', 'SP', '1058');
INSERT INTO kv_pla (filpgt, codpgt, despgt, vltxmu, intpmu) VALUES ('001', '000001', 'Boleto', 2, '$');
INSERT INTO kv_ven (codfil, sequen, filcli, codcli, dathor, datfis, numecf, codser, numnot, filpgt, codpgt, filcob,
                    endcob, modnot)
SELECT '001', lpad(n::text, 10), '001', '    42',
       CASE n WHEN 5 THEN TIMESTAMP '2026-03-11 23:59:59.5' WHEN 6 THEN TIMESTAMP '2026-03-12 00:00:00'
              ELSE TIMESTAMP '2026-03-10 10:00:00' END,
       TIMESTAMP '2026-03-10 10:00:00', '001', '1 ', lpad((100 + n)::text, 6), '001', '000001', '001',
       CASE n WHEN 2 THEN 2 ELSE NULL END, '55'
  FROM generate_series(1, 6) n;
INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, datven)
SELECT codfil, sequen, 1, '01', 'A', 100, TIMESTAMP '2026-04-10' FROM kv_ven;
INSERT INTO kv_tit (codfil, sequen, filrec, seqrec, parrec, subrec, nosnum, flgest, aceite, codbco, numage, ctacrr,
                    codccb, codecb, datven, vlrpar, codmor, codprt, przprt)
SELECT '001', lpad(n::text, 10), '001', lpad(n::text, 10), 1, '01', '1234567' || n, 'A', 'T',
       CASE n WHEN 5 THEN '237' ELSE '001' END, CASE n WHEN 5 THEN '00456' ELSE '01234' END,
       CASE n WHEN 5 THEN '0000054321' ELSE '0000012345' END, CASE n WHEN 3 THEN 19 WHEN 5 THEN 9 ELSE 18 END, 2,
       TIMESTAMP '2026-04-10', 100, 2, 1, 5
  FROM generate_series(1, 6) n;
)";

// Googletest creates a fixture object per test, so each test has its own d and changes to the rows
// do not carry over. The accounts are loaded for every test; the titles of kTitulos are loaded by
// the tests that need them.
class TitulosBancarios : public ::testing::Test {
protected:
    void SetUp() override {
        // The middleware configuration is in place before any DAO is created. CadastroDocumentos
        // supplies branch 001 and customer 42, whom kTitulos later updates.
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        d.Exec(kContas);
        // The DAOs work over a connection of their own to the database of d. What a test changes
        // inside a transaction on con is visible to d's queries after the commit, and not before.
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        contas = TFabricaLojaneDAO::NewContaBancariaDAO(con.get());
        titulos = TFabricaLojaneDAO::NewTituloBancarioDAO(con.get());
    }
    void TearDown() override {
        // Both DAOs were created from the raw pointer con.get(), so they are released before the
        // connection. The middleware configuration goes last.
        titulos.reset();
        contas.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }
    // Looks an account up by its bank keys and holder branch, leaving the four other filters
    // empty. Here wallet -1 means any wallet, while 0 is a real one, that of account B.
    std::unique_ptr<TContaBancaria> Conta(const std::string& pBanco, const std::string& pAgencia,
                                          const std::string& pConta, int pCarteira,
                                          const std::string& pTitular = "001") {
        return contas->CarregaContaBancaria(pBanco, pAgencia, pConta, pCarteira, pTitular, "", "", "", "");
    }
    // Titles of branch 1 from 10/03/2026 on. Unlike in the account query, wallet 0 means no filter
    // here. The end is given as midnight of the 11th, yet that whole day counts, as title 5 at
    // 23:59:59.5 shows.
    std::unique_ptr<TKorvelList<TRetornoTitulosBancarios>> Consulta(int pCarteira = 0,
                                                                    TDateTime pFim = EncodeDate(2026, 3, 11)) {
        return titulos->ConsultaTitulosBancarios("1", EncodeDate(2026, 3, 10), pFim, "", "", "", "", "", "", "",
                                                 pCarteira, "", "", "");
    }
    // Turns an exception into its text so that messages can be compared. If nothing is thrown the
    // result is empty, and a comparison with an expected message fails.
    static std::string Erro(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // Declared first and therefore destroyed last, after the connection and the DAOs that use its
    // database.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TContaBancariaDAO> contas;
    std::unique_ptr<TTituloBancarioDAO> titulos;
};

TEST_F(TitulosBancarios, AccountsMatchHoweverTheKeysAreStoredAndFilterOnlyWhatIsGiven) {
    struct Caso {
        const char* Banco;
        const char* Agencia;
        const char* Conta;
        int Carteira;
        bool Acha;
        const char* Agencia2; // the agency loaded
        int Carteira2;
    };
    // Bank "1" must find both stored forms, "001" and "  1", and agency "1234" must find "01234".
    // The fourth row asks A for wallet 0, which it does not have, and gets null. The fifth leaves
    // agency and account empty, so the first account of the bank comes back. Bank 341 is not
    // registered.
    const std::vector<Caso> casos{
        {"1", "1234", "12345", 18, true, "01234", 18},
        {"1", "777", "55", -1, true, "777", 0},
        {"001", "00777", "0000000055", 0, true, "777", 0},
        {"1", "1234", "12345", 0, false, "", 0},
        {"1", "", "", -1, true, "01234", 18},
        {"237", "456", "54321", -1, true, "00456", 9},
        {"341", "", "", -1, false, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.Banco) + "/" + c.Agencia + "/" + c.Conta + "/" + std::to_string(c.Carteira));
        auto conta = Conta(c.Banco, c.Agencia, c.Conta, c.Carteira);
        // Stops the test on a mismatch, since the checks below dereference the account; an
        // expected miss goes on to the next case.
        ASSERT_EQ(conta != nullptr, c.Acha);
        if (!conta)
            continue;
        // The bank code comes back padded with zeros to three digits, even for B, where the row
        // holds "  1".
        EXPECT_EQ(conta->CodigoBanco(), PreencheEsquerda(c.Banco, U'0', 3));
        // The agency, by contrast, is returned as stored: a search for "00777" yields "777".
        EXPECT_EQ(conta->NumeroAgencia, c.Agencia2);
        EXPECT_EQ(conta->CodigoCarteira, c.Carteira2);
    }
    // Of A (001/1, wallet 18), A19 (001/4) and D (002/1, wallet 19), the same bank account under three bearers,
    // always the lowest FILCTA, SEQCTA.
    EXPECT_EQ(Conta("1", "1234", "12345", -1)->CodigoCarteira, 18);
    // The beneficiary, agreement, nickname and bank wallet filters.
    EXPECT_NE(contas->CarregaContaBancaria("1", "", "", -1, "", "0999", "", "", ""), nullptr);
    // The beneficiary code is compared without leading zeros: "0999" above finds the stored "999",
    // while "998" finds nothing.
    EXPECT_EQ(contas->CarregaContaBancaria("1", "", "", -1, "", "998", "", "", ""), nullptr);
    // B's agreement "12-34.567" has the same digits, but the filter does not strip its
    // punctuation. If it did, B would win with wallet 0, because sequence 2 sorts before sequence
    // 4.
    EXPECT_EQ(contas->CarregaContaBancaria("1", "", "", -1, "", "", "1234567", "", "")->CodigoCarteira, 19);
    EXPECT_NE(contas->CarregaContaBancaria("1", "", "", -1, "", "", "", "SIMPLES", "18"), nullptr);
    // The nickname is compared as it stands: one trailing blank is enough to miss, where the
    // numeric keys tolerate padding.
    EXPECT_EQ(contas->CarregaContaBancaria("1", "", "", -1, "", "", "", "SIMPLES ", ""), nullptr);
}

// Reads wallet 18 and then wallet 19 of the same bank account. Their rows hold different codes, so
// each conversion is seen with two values, one of them often NULL.
TEST_F(TitulosBancarios, AccountColumnsAndHolder) {
    auto a = Conta("1", "1234", "12345", 18);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->NomeBanco, "Banco Nacional");
    EXPECT_EQ(a->CodigoConvenio, "123456");
    EXPECT_EQ(a->CodigoCedente, "999");
    EXPECT_EQ(a->CodigoModalidade, "019");
    EXPECT_EQ(a->SequenciaRemessa, 5);
    EXPECT_EQ(a->Carteira, "18");
    EXPECT_EQ(a->CodigoCarteiraBanco, "18");
    // The nickname is not in the wallet row itself; it is reached through codcrb 1 in kv_crb.
    EXPECT_EQ(a->ApelidoCarteira, "SIMPLES");
    EXPECT_EQ(a->LocalPagamento, "Em qualquer banco");
    // These come from the codes of wallet 18: carccb '2', tipdoc 2, frmcad 1, emiblq 2 and laybol
    // 'C'. The distribution is NULL in the row and becomes the "not informed" value instead of an
    // error.
    EXPECT_EQ(a->CaracteristicaCarteira, TEnumCaracteristicaCarteira::TEnumCaracteristicaCarteira_Vinculada);
    EXPECT_EQ(a->TipoDocumento, TEnumTipoDocumentoTituloBancario::TEnumTipoDocumentoTituloBancario_Escritural);
    EXPECT_EQ(a->TipoCarteira, TEnumTipoCarteiraTituloBancario::TEnumTipoCarteiraTituloBancario_Registrada);
    EXPECT_EQ(a->ResponEmissao, TEnumResponEmissaoTituloBancario::TEnumResponEmissaoTituloBancario_CliEmite);
    EXPECT_EQ(a->LayoutBoleto, TEnumLayoutBoleto::TEnumLayoutBoleto_Carne);
    EXPECT_EQ(a->DistribuicaoBoleto, TEnumDistribuicaoBoleto::TEnumDistribuicaoBoleto_NaoInformado);
    EXPECT_EQ(a->CodigoGeracao, "");
    // The holder is the partner of code 0 in the branch passed as pTitular, loaded with its
    // address.
    ASSERT_NE(a->Titular(), nullptr);
    EXPECT_EQ(a->Titular()->RazaoSocial, "Comercial Centro Ltda");
    ASSERT_EQ(a->Titular()->EnderecoList().Count(), 1);
    EXPECT_EQ(a->Titular()->EnderecoList()[0]->Cidade, "São Paulo");

    auto a19 = Conta("1", "1234", "12345", 19);
    // Wallet 19 has tipdoc 1, frmcad 3, emiblq 4 and dtrblq '3'. Its laybol and carccb are NULL,
    // which read as the standard slip and the simple characteristic.
    EXPECT_EQ(a19->TipoDocumento, TEnumTipoDocumentoTituloBancario::TEnumTipoDocumentoTituloBancario_Tradicional);
    EXPECT_EQ(a19->TipoCarteira, TEnumTipoCarteiraTituloBancario::TEnumTipoCarteiraTituloBancario_Eletronica);
    EXPECT_EQ(a19->ResponEmissao, TEnumResponEmissaoTituloBancario::TEnumResponEmissaoTituloBancario_BancoNaoReemite);
    EXPECT_EQ(a19->LayoutBoleto, TEnumLayoutBoleto::TEnumLayoutBoleto_Padrao);
    EXPECT_EQ(a19->LayoutRemessa, TEnumLayoutRemessa::TEnumLayoutRemessa_240);
    EXPECT_EQ(a19->DistribuicaoBoleto, TEnumDistribuicaoBoleto::TEnumDistribuicaoBoleto_BancoEnviaPorEmail);
    EXPECT_EQ(a19->CaracteristicaCarteira, TEnumCaracteristicaCarteira::TEnumCaracteristicaCarteira_Simples);

    // No holder branch, or a branch without its partner of code 0.
    EXPECT_EQ(Conta("1", "1234", "12345", 18, " ")->Titular(), nullptr);
    EXPECT_EQ(Conta("1", "1234", "12345", 18, "003")->Titular(), nullptr);
}

// Two policies for odd codes: the remittance layout falls back to a default, whereas the
// distribution and the document type refuse a value they do not know.
TEST_F(TitulosBancarios, RemittanceLayoutAndDistributionConversions) {
    // 0, NULL and the unknown 399 give the same layout as 400. The 240 layout is covered by wallet
    // 19 in the test above.
    for (const char* layrem : {"400", "0", "NULL", "399"}) {
        d.Exec(std::string("UPDATE kv_ctbxccb SET layrem = ") + layrem + " WHERE codccb = 18");
        EXPECT_EQ(Conta("1", "1234", "12345", 18)->LayoutRemessa, TEnumLayoutRemessa::TEnumLayoutRemessa_400) << layrem;
    }
    d.Exec("UPDATE kv_ccb SET dtrblq = '4' WHERE codccb = 18");
    EXPECT_EQ(Erro([&] { Conta("1", "1234", "12345", 18); }),
              "Valor de enumerador \"4\" inválido para TEnumDistribuicaoBoleto.");
    // The distribution is put back to NULL in the same statement; otherwise its own error could
    // come up in place of the one for the document type.
    d.Exec("UPDATE kv_ccb SET dtrblq = NULL, tipdoc = 3 WHERE codccb = 18");
    EXPECT_EQ(Erro([&] { Conta("1", "1234", "12345", 18); }),
              "Valor de enumerador \"3\" inválido para TEnumTipoDocumentoTituloBancario.");
}

TEST_F(TitulosBancarios, CountersReturnCodesAndRejectionReasons) {
    auto a = Conta("1", "1234", "12345", 18);
    // Zero is written like any other number and does not mean "leave as is". Wallet 19 shares
    // bank, agency and account with wallet 18, so its untouched counter proves that the update
    // also goes by wallet.
    contas->AtualizaSequenciaRemessaContaBancaria(*a, 0);
    EXPECT_EQ(d.Texto("SELECT seqrem FROM kv_ctbxccb WHERE codccb = 18"), "0");
    EXPECT_EQ(d.Texto("SELECT seqrem FROM kv_ctbxccb WHERE codccb = 19"), "1");
    // This counter belongs to the bank and not to an account; "1" reaches the row stored as "001".
    contas->AtualizaProximaSequenciaRemessaBanco("1", 42);
    EXPECT_EQ(d.Texto("SELECT prxrem FROM td_bco WHERE cbanco = '001'"), "42");

    // A bank's return code leads through codret to the new situation. Code 6 is mapped differently
    // for the two banks, 1 ('L') for 001 and 2 ('R') for 237, so a lookup that ignored the bank
    // would show up.
    d.Exec("INSERT INTO td_ret (codtab, flgnew) VALUES (1, 'L'), (2, 'R');"
           "INSERT INTO kv_ret (codbco, retbco, codret) VALUES ('001', 6, 1), ('001', 0, 2), ('237', 6, 2)");
    // The code is compared as a number, so "06" is 6. Text that is not a number counts as 0, which
    // is why "X" gives the 'R' of row 0. A code without a row gives an empty string.
    EXPECT_EQ(contas->ConsultaNovaSituacaoBancoFromCodigoRetorno("1", "06"), "L");
    EXPECT_EQ(contas->ConsultaNovaSituacaoBancoFromCodigoRetorno("237", "6"), "R");
    EXPECT_EQ(contas->ConsultaNovaSituacaoBancoFromCodigoRetorno("1", "X"), "R");
    EXPECT_EQ(contas->ConsultaNovaSituacaoBancoFromCodigoRetorno("1", "7"), "");

    // The test owns the transaction here and commits it before d counts the rows.
    con->StartTransaction();
    contas->PersisteMotivoRejeicaoBanco("1", "12", "Agência inválida");
    contas->PersisteMotivoRejeicaoBanco("001", "12", "Outro texto");
    contas->PersisteMotivoRejeicaoBanco("999", "1", "Banco sem cadastro");
    con->Commit();
    // One row is left of three calls. "1" and "001" are the same bank, and the second text does
    // not replace the first; the reason for bank 999, which has no row in td_bco, is dropped
    // without an error.
    EXPECT_EQ(d.Texto("SELECT count(*) || ' ' || max(codbco) || ' ' || max(desrej) FROM td_rej"),
              "1 001 Agência inválida");
}

TEST_F(TitulosBancarios, TitlesOfThePeriodGroupedByConsecutiveAccount) {
    d.Exec(kTitulos);
    // The default period takes in titles 1 to 5; title 6 falls on midnight of the 12th, just
    // outside.
    auto grupos = Consulta();
    // 1 and 2 on wallet 18, 3 on 19, 4 on 18 again, 5 on C at 23:59:59.5 of the last day; 6 is the day after.
    ASSERT_EQ(grupos->Count(), 4);
    // Each group becomes one string of bank, wallet and title keys, so a single comparison checks
    // the groups, their order and their contents.
    std::vector<std::string> chaves;
    for (const auto& g : *grupos) {
        std::string s = g->ContaBancaria ? g->ContaBancaria->CodigoBanco() + "/" +
                                               std::to_string(g->ContaBancaria->CodigoCarteira) + ":"
                                         : "?:";
        for (const auto& t : g->Titulos)
            s += " " + t->Chave;
        chaves.push_back(s);
    }
    // A group ends when the account differs from that of the title before, and earlier groups are
    // not searched. Wallet 18 therefore appears twice, with title 3 in between.
    EXPECT_EQ(chaves,
              (std::vector<std::string>{"001/18: 001/1 001/2", "001/19: 001/3", "001/18: 001/4", "237/9: 001/5"}));
    // Wallet 18 only.
    auto carteira = Consulta(18);
    // With title 3 filtered out, titles 1, 2 and 4 follow each other and fall into one group.
    ASSERT_EQ(carteira->Count(), 1);
    EXPECT_EQ(carteira->Items(0)->Titulos.Count(), 3);

    // Title 2 is examined in detail because its sale is the one with a billing address of its own.
    const TTituloBancario& t = *grupos->Items(0)->Titulos[1];
    EXPECT_EQ(t.Filial(), "001");
    // Sequences are ten characters, padded with blanks on the left.
    EXPECT_EQ(t.Sequen(), "         2");
    EXPECT_EQ(t.SequenInstrucao, "");
    // The title has a raw pointer to the account owned by its group, so it must not be used after
    // the group is gone.
    EXPECT_EQ(t.ContaBancaria, grupos->Items(0)->ContaBancaria.get());
    EXPECT_TRUE(t.Aceite);
    EXPECT_EQ(t.EspecieDoc, "DM");
    // Made up of the series "1 ", the number in six characters "   102", a blank, instalment 1 and
    // sub-instalment "01".
    EXPECT_EQ(t.NumeroDocumento, "1    102 101");
    EXPECT_EQ(t.TotalParcelas, 1);
    EXPECT_EQ(t.ValorDocumento, Currency(100));
    // The fine comes from the payment plan: vltxmu is 2, and intpmu '$' makes it an amount rather
    // than a percentage.
    EXPECT_EQ(t.PercentualMulta, Currency(2));
    EXPECT_EQ(t.TipoDeMulta, TEnumTipoDeMulta::TEnumTipoDeMulta_Valor);
    // Interest and protest come from the title's own codes: codmor 2 is a monthly rate, and codprt
    // 1 with przprt 5 is protest after five calendar days.
    EXPECT_EQ(t.TipoDeJurosMora, TEnumTipoDeJurosMora::TEnumTipoDeJurosMora_TaxaMensal);
    EXPECT_EQ(t.TipoDiasProtesto, TEnumTipoDiasProtesto::TEnumTipoDiasProtesto_ProtestarDiasCorridos);
    EXPECT_EQ(t.DiasDeProtesto, 5);
    EXPECT_EQ(t.DataDocumento, EncodeDateTime(2026, 3, 10, 10, 0, 0, 0));
    // Bank 001 with a six-character agreement outside wallet 17: the last character goes.
    EXPECT_EQ(t.NossoNumero(), "1234567");
    // The natural person by full name, with the sale's billing address.
    ASSERT_NE(t.Sacado(), nullptr);
    // For flgtip 0 the name is NOMCLI and ULTNOM joined, "Cliente" and "Souza".
    EXPECT_EQ(t.Sacado()->RazaoSocial, "Cliente Souza");
    // The customer has two addresses, but the title carries just the one that applies to its sale.
    ASSERT_EQ(t.Sacado()->EnderecoList().Count(), 1);
    EXPECT_EQ(t.Sacado()->EnderecoList()[0]->Logradouro, "Rua Cobrança");
    // Sale 1 has a NULL endcob, so the customer's main address, number 1, is used instead.
    EXPECT_EQ(grupos->Items(0)->Titulos[0]->Sacado()->EnderecoList()[0]->Logradouro, "Rua B");
    // The holder's address in the message.
    EXPECT_EQ(t.Mensagem(), "Endereço Cedente: Rua Direita, 100 - Centro - São Paulo-SP");

    // Filters: the account, and the sale's number.
    EXPECT_EQ(titulos
                  ->ConsultaTitulosBancarios("001", EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 12), "1", "42", "237",
                                             "456", "7", "54321", "0", 9, "1", "1 ", "105")
                  ->Count(),
              1);
    // The period now includes title 6, but an agency digit of 8 matches neither bank account: A
    // has 5 and C has 7.
    EXPECT_EQ(titulos
                  ->ConsultaTitulosBancarios("001", EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 12), "", "", "", "",
                                             "8", "", "", 0, "", "", "")
                  ->Count(),
              0);
    // A blank branch counts as missing, and so does a date of 0. The date 1 is there merely as a
    // value that is not 0.
    EXPECT_EQ(Erro([&] { titulos->ConsultaTitulosBancarios(" ", 1, 1, "", "", "", "", "", "", "", 0, "", "", ""); }),
              "Filial não informado!");
    EXPECT_EQ(Erro([&] { titulos->ConsultaTitulosBancarios("1", 0, 1, "", "", "", "", "", "", "", 0, "", "", ""); }),
              "Data Inicial de Vendas não informado!");
    EXPECT_EQ(Erro([&] { titulos->ConsultaTitulosBancarios("1", 1, 0, "", "", "", "", "", "", "", 0, "", "", ""); }),
              "Data Final de Vendas não informado!");
}

// Exposes the row mapping, which the remittance selection also uses.
class TTituloBancarioDAOTeste : public TTituloBancarioDAO {
public:
    using TTituloBancarioDAO::NovoTituloBancario;
    using TTituloBancarioDAO::TTituloBancarioDAO;
};

// Feeds hand-written rows to the mapping, so that codes and column sets can be tried that the
// tables of this test do not hold. It inherits the connection and the accounts of
// TitulosBancarios.
class LinhaTitulo : public TitulosBancarios {
protected:
    // A row of a view with the title's columns, the payer's when pSacado, and the given extra columns.
    std::unique_ptr<TTituloBancario> Linha(TContaBancaria* pConta, const std::string& pExtras, bool pSacado = true) {
        // This DAO is built directly, so the partner and address DAOs have to be set by hand
        // before the mapping. It ends with the call, while the returned title lives on.
        TTituloBancarioDAOTeste dao(con.get());
        dao.SetParceiroDAO(TFabricaLojaneDAO::NewParceiro(con.get()));
        dao.SetEnderecoDAO(TFabricaLojaneDAO::GetEnderecoDAO(con.get()));
        auto q = con->NewQuery();
        // The base row is deliberately rough: branch and sequence are not padded, the bank number
        // has a blank on either side, and CODMOR 9 and CODPRT 7 differ from the codes used in
        // kTitulos.
        std::string sql = "SELECT '001/9' AS CHAVE, '1' AS CODFIL, '9' AS SEQTIT, 'F' AS ACEITE, 'DM' AS SIGECB,"
                          " TIMESTAMP '2026-03-10 00:00:00' AS DT_PROC, TIMESTAMP '2026-04-10 00:00:00' AS DATVEN,"
                          " 10.5 AS VLRPAR, 2 AS PARREC, 'D' AS DOCUMENTO, TIMESTAMP '2026-03-09 00:00:00' AS DT_DOC,"
                          " ' 1234567 ' AS NOSNUM, NULL AS DATDES, 0 AS JURDES, 0 AS VLRABT, 9 AS CODMOR,"
                          " NULL AS DATMOR, 0 AS JURMOR, NULL AS TIPO_MULTA, 0 AS MULTA, 7 AS CODPRT, 0 AS PRZPRT";
        // Without these columns the row has no payer, the case in which the mapping must raise an
        // error.
        if (pSacado)
            sql += ", '001' AS CLI_FILCLI, '    77' AS CLI_CODCLI, '12345678909' AS NUMDOC, 1 AS FLGTIP,"
                   " 'Empresa' AS NOMCLI, 'Fantasia' AS ULTNOM, 'a@b.c' AS E_MAIL, '001' AS END_CODFIL,"
                   " '3' AS END_NUMEND, 'Rua X' AS ENDERE, '5' AS NUMERO, NULL AS COMPLE, 'Bairro' AS BAIRRO,"
                   " '1058' AS CODPAI, 'Brasil' AS DESPAI, 'Vitória' AS NOMCID, 3205309 AS CODIBG,"
                   " '29000' AS CODCEP, '100' AS CODLOG, '3205309' AS CODCID, 'ES' AS SIGEST, '27' AS CODDDD,"
                   " '33334444' AS NUMFON";
        // pExtras is appended to the column list as it is, so when not empty it has to begin with
        // a comma.
        q->SQL().Add(sql + pExtras + " FROM DUAL");
        q->Open();
        return dao.NovoTituloBancario(pConta, *q, false);
    }
    // An account with just the three values the bank-number rule depends on, and without a holder,
    // so no rows are needed.
    static std::unique_ptr<TContaBancaria> ContaEmMemoria(const std::string& pBanco, const std::string& pCarteira,
                                                          const std::string& pConvenio) {
        auto c = std::make_unique<TContaBancaria>();
        c->SetCodigoBanco(pBanco);
        c->CodigoCarteiraBanco = pCarteira;
        c->CodigoConvenio = pConvenio;
        return c;
    }
};

TEST_F(LinhaTitulo, BankNumberKeepsOrLosesItsLastCharacterByBankWalletAndAgreement) {
    struct Caso {
        const char* Banco;
        const char* Carteira;
        const char* Convenio;
        const char* Numero;
    };
    // The row's number is 1234567. Bank 001 drops the last digit for a six-character agreement,
    // except on wallet 17; a seven-character agreement keeps it. Banks 085 and 356 keep it too,
    // while 237 and 341 drop it even with wallet 17 or no agreement. The blanks around the number
    // are trimmed before the cut; otherwise a blank would be lost instead of the 7.
    for (const Caso& c : std::vector<Caso>{{"001", "18", "123456", "123456"},
                                           {"001", "17", "123456", "1234567"},
                                           {"001", "18", "1234567", "1234567"},
                                           {"085", "18", "123456", "1234567"},
                                           {"356", "1", "", "1234567"},
                                           {"237", "17", "1234567", "123456"},
                                           {"341", "", "", "123456"}}) {
        auto conta = ContaEmMemoria(c.Banco, c.Carteira, c.Convenio);
        EXPECT_EQ(Linha(conta.get(), "")->NossoNumero(), c.Numero) << c.Banco << " " << c.Carteira << " " << c.Convenio;
    }
}

TEST_F(LinhaTitulo, PayerAndAddressFromTheRowsOwnColumns) {
    auto conta = ContaEmMemoria("237", "09", "");
    // SEQUEN is the number of the instruction here and SEQTIT that of the title. The first is kept
    // as written and the second is padded to ten characters; CODREM '1' is filled up to "01".
    auto t = Linha(conta.get(), ", '  7' AS SEQUEN, 3 AS TOTPAR, '1' AS CODREM");
    EXPECT_EQ(t->Sequen(), "         9");
    EXPECT_EQ(t->SequenInstrucao, "  7");
    EXPECT_EQ(t->TotalParcelas, 3);
    EXPECT_EQ(t->CodigoRemessa(), "01");
    // CODMOR 9 reads as an amount per day, a NULL fine type as a percentage, and CODPRT 7 as no
    // protest instructions.
    EXPECT_EQ(t->TipoDeJurosMora, TEnumTipoDeJurosMora::TEnumTipoDeJurosMora_ValorDia);
    EXPECT_EQ(t->TipoDeMulta, TEnumTipoDeMulta::TEnumTipoDeMulta_Percentual);
    EXPECT_EQ(t->TipoDiasProtesto, TEnumTipoDiasProtesto::TEnumTipoDiasProtesto_SemInstrucoes);
    // The raw value counts ten-thousandths, so 10.5 is 105000.
    EXPECT_EQ(t->ValorDocumento, Currency::FromRaw(105000));
    const TParceiro* s = t->Sacado();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->FilCli + s->CodCli, "001    77");
    EXPECT_EQ(s->TipoPessoa, TEnumTipoParceiro::TEnumTipoParceiro_Juridica);
    EXPECT_EQ(s->RazaoSocial, "Empresa");
    EXPECT_EQ(s->NomeFantasia, "Fantasia");
    ASSERT_EQ(s->EnderecoList().Count(), 1);
    const TEndereco& e = *s->EnderecoList()[0];
    EXPECT_EQ(e.NumEnd, 3);
    // The postal code is the two columns joined, "29000" and "100", and read as a number.
    EXPECT_EQ(e.CEP, 29000100);
    EXPECT_EQ(e.CodIbg, 3205309);
    EXPECT_EQ(e.SiglaUF, "ES");
    EXPECT_EQ(e.DDD(), "27");

    // NOME before NOMCLI.
    EXPECT_EQ(Linha(conta.get(), ", 'Nome' AS NOME")->Sacado()->RazaoSocial, "Nome");
    // The columns are left out altogether here, which differs from a payer whose values are NULL.
    EXPECT_EQ(Erro([&] { Linha(conta.get(), "", false); }), "Sacado não definido na Query!");
}

TEST_F(LinhaTitulo, MessagesJoinTheInstructionsAndTheHoldersAddress) {
    // Taken from the database and not built in memory, because the message ends with the address
    // of the holder.
    auto conta = Conta("1", "1234", "12345", 18);
    // The bold tags are removed from the instruction, and a NULL second instruction adds no empty
    // line.
    auto t = Linha(conta.get(), ", '<b>Cobrar</b> juros' AS DESINS1, NULL AS DESINS2");
    EXPECT_EQ(t->Mensagem(), "Cobrar juros<br>Endereço Cedente: Rua Direita, 100 - Centro - São Paulo-SP");
    EXPECT_EQ(t->MensagemInformativo(), t->Mensagem());
    // The same text with a line break of CR and LF wherever the other form has <br>.
    EXPECT_EQ(t->MensagemEmLinhas(), "Cobrar juros\r\nEndereço Cedente: Rua Direita, 100 - Centro - São Paulo-SP");
    EXPECT_EQ(Linha(conta.get(), ", 'A' AS DESINS1, 'B' AS DESINS2")->MensagemInformativoEmLinhas(),
              "A\r\nB\r\nEndereço Cedente: Rua Direita, 100 - Centro - São Paulo-SP");

    auto ini = std::make_unique<TIniMiddleware>();
    // Switches off the sentence with the holder's address, so that the joined instructions can be
    // seen alone.
    ini->BoletoInstrucaoEndereco = false;
    // SetIni returns the previous object, which is put back below because the middleware is shared
    // by the tests of the process.
    auto anterior = GetMiddleware().SetIni(std::move(ini));
    // A first instruction of two blanks is kept, but no <br> separates it from the next one.
    EXPECT_EQ(Linha(conta.get(), ", '  ' AS DESINS1, 'Protestar' AS DESINS2")->Mensagem(), "  Protestar");
    GetMiddleware().SetIni(std::move(anterior));

    // A title can exist without account or row; it then starts with "R$" as its currency.
    TTituloBancario titulo("x", nullptr);
    EXPECT_EQ(titulo.EspecieMoeda(), "R$");
    // A blank currency does not overwrite the default.
    titulo.SetEspecieMoeda(" ");
    EXPECT_EQ(titulo.EspecieMoeda(), "R$");
    // The bar stays in the plain message and becomes a line break in the form by lines.
    titulo.SetMensagem("<b>x</b>|y");
    EXPECT_EQ(titulo.Mensagem(), "x|y");
    EXPECT_EQ(titulo.MensagemEmLinhas(), "x\r\ny");
}

TEST_F(TitulosBancarios, BankNumbersFromTheDatabase) {
    auto a = Conta("1", "1234", "12345", 18);
    // Asks for two numbers in one call. The database's counter starts at 1 for this account, and
    // the later call for one more number gets 3.
    auto numeros = titulos->ListaNossoNumero(a.get(), "", "", 2);
    ASSERT_EQ(numeros->Count(), 2);
    EXPECT_EQ(numeros->Items(0)->NossoNumero, "1");
    EXPECT_EQ(numeros->Items(1)->NossoNumero, "2");
    EXPECT_EQ(numeros->Items(0)->NossoNumeroFormatado, "00000000001-9");
    // Two calls for one account never give the same number.
    EXPECT_EQ(titulos->ListaNossoNumero(a.get(), "", "", 1)->Items(0)->NossoNumero, "3");
    // An account without agreement for the wallet: the procedure's own words.
    auto c = Conta("237", "", "", 9);
    // The account was loaded with its agreement, which is then removed from the row. The error
    // therefore comes from the procedure, which reads the table, and not from a check on the
    // object.
    d.Exec("UPDATE kv_ctbxccb SET codcnv = NULL WHERE codbco = '237'");
    EXPECT_EQ(Erro([&] { titulos->ListaNossoNumero(c.get(), "", "", 1); }),
              "Erro ao gerar Nosso Número: Conta sem convênio de cobrança para a carteira 9.");
    // A missing account is refused for the list and for the formatting with the same text.
    EXPECT_EQ(Erro([&] { titulos->ListaNossoNumero(nullptr, "", "", 1); }), "Conta Bancária não informado!");
    EXPECT_EQ(Erro([&] { titulos->Formata_Nosso_Numero(nullptr, "", "", "1"); }), "Conta Bancária não informado!");
}

TEST_F(TitulosBancarios, ProcedureAnswersSplitAtCommasOnly) {
    // A stand-in for the procedure that answers the text of KV_COD's counter key "RESPOSTA".
    d.Exec(R"(
CREATE OR REPLACE FUNCTION SPAUX_PROCTIT_Nosso_Numero(p_quantidade integer, p_codbco varchar, p_numage varchar,
    p_ctacrr varchar, p_codccb integer, p_status2 varchar, p_digcrr varchar, p_status varchar, p_digage varchar,
    p_numage_nosnum varchar, p_digage_nosnum varchar, OUT retorno varchar)
LANGUAGE sql AS $$ SELECT codchv::varchar FROM kv_cod WHERE codtab = 'RESPOSTA' $$;
CREATE OR REPLACE FUNCTION AUX_PROCTIT_Formata_NosNum(p_codbco varchar, p_numage varchar, p_digage varchar,
    p_ctacrr varchar, p_digcrr varchar, p_numage_nosnum varchar, p_digage_nosnum varchar, p_nosso_numero varchar,
    p_codigo_carteira_banco varchar, p_carccb integer, p_apecrb varchar, p_codcnv varchar, p_codced varchar,
    p_codmod varchar, p_codtra varchar, p_codger varchar)
RETURNS varchar LANGUAGE sql AS $$
    SELECT concat_ws('|', p_codbco, p_numage, p_digage, p_ctacrr, p_digcrr, p_numage_nosnum, p_digage_nosnum,
                     p_nosso_numero, p_codigo_carteira_banco, p_carccb, p_apecrb, p_codcnv, p_codced, p_codmod,
                     p_codtra, p_codger) $$;
)");
    // Gives the four codes distinct letters, so that two swapped arguments would change the
    // formatted text.
    d.Exec("UPDATE kv_ctbxccb SET codced = 'C', codmod = 'M', codtra = 'T', codger = 'G' WHERE codbco = '  1'");
    // Loaded after the update, since the arguments are taken from the account object.
    auto b = Conta("1", "777", "55", 0);
    // Sets the text the replaced function answers and then asks for two numbers. A null pointer
    // leaves the key without a row, so the function answers NULL.
    const auto responde = [&](const char* pTexto) {
        d.Exec("DELETE FROM kv_cod WHERE codtab = 'RESPOSTA'");
        if (pTexto)
            d.Exec(std::string("INSERT INTO kv_cod (codtab, codchv) VALUES ('RESPOSTA', '") + pTexto + "')");
        return titulos->ListaNossoNumero(b.get(), "9", "8", 2);
    };
    // The answer is cut at the comma into one entry per number, and each is formatted by a call of
    // its own.
    auto dois = responde("123,124");
    ASSERT_EQ(dois->Count(), 2);
    EXPECT_EQ(dois->Items(0)->NossoNumero, "123");
    EXPECT_EQ(dois->Items(1)->NossoNumero, "124");
    // The sixteen arguments in order (the nickname NULL): the agreement's digits only, the bank wallet padded, the
    // characteristic's ordinal.
    EXPECT_EQ(dois->Items(1)->NossoNumeroFormatado, "001|777|1|55|2|9|8|124|017|0|1234567|C|M|T|G");
    // A blank is not a separator; it stays inside the number.
    EXPECT_EQ(responde("12 3")->Items(0)->NossoNumero, "12 3");
    // Two numbers were requested, yet one comes back: the length of the list follows the answer
    // and not the quantity. A letter in the answer does not by itself make it an error.
    EXPECT_EQ(responde("9X")->Count(), 1);
    // No answer gets a message that names the function, while a text that is not a number is
    // passed on after the common prefix.
    EXPECT_EQ(Erro([&] { responde(nullptr); }),
              "Erro ao gerar Nosso Número: Função \"SPAUX_PROCTIT_Nosso_Numero\" não retornou informações.");
    EXPECT_EQ(Erro([&] { responde("erro na conta"); }), "Erro ao gerar Nosso Número: erro na conta");
}

TEST_F(TitulosBancarios, TitleProcessingByTheDatabaseKind) {
    // Uses the database kind that PreparaAmbienteDocumentos configured, 1, so the SELECT form is
    // sent.
    titulos->ExecutaProcessaTitulos();
    // The procedure of the test database leaves a row for a call, which shows that it really ran.
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM dev_processatitulos_chamada"), 1);
    // The command can be checked for another kind without a connection to it: kind 0 gets a PL/SQL
    // block that takes the result into a variable.
    EXPECT_EQ(TTituloBancarioDAO::ComandoProcessaTitulos(1), "SELECT PROCESSATITULOS();");
    EXPECT_EQ(TTituloBancarioDAO::ComandoProcessaTitulos(0),
              "DECLARE v varchar2(254); BEGIN v:= PROCESSATITULOS(); END;");
    // Without a configuration the kind is unknown, so the call fails before anything is sent and
    // the count below stays at 1.
    GetMiddleware().SetConfig(nullptr);
    EXPECT_EQ(Erro([&] { titulos->ExecutaProcessaTitulos(); }), "Configurações ainda não foram carregadas.");
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM dev_processatitulos_chamada"), 1);
}

TEST_F(TitulosBancarios, InconsistentDocumentsAndReopeningTheirTitles) {
    // The titles are loaded first and then changed sale by sale, so that each is listed or left
    // out for a reason of its own.
    d.Exec(kTitulos);
    // Sale 1 without billing address, 2 of a customer without document, 3 with only ENDCOB missing (and a
    // document), 4 with an instruction already sent; 6's title is cancelled.
    d.Exec(R"(
UPDATE kv_ven SET filcob = NULL WHERE sequen = '         1';
UPDATE kv_ven SET endcob = 1 WHERE sequen IN ('         4', '         6');
INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc) VALUES ('001', '    43', 'Com documento', '12345678909');
UPDATE kv_ven SET codcli = '    43' WHERE sequen = '         3';
UPDATE kv_tit SET codccb = 18, flgest = 'I' WHERE sequen IN ('         3', '         4');
UPDATE kv_tit SET flgest = 'C' WHERE sequen = '         6';
INSERT INTO kv_ixt (codfil, sequen, seqtit, datenv)
SELECT codfil, sequen, sequen, CASE WHEN sequen = '         4' THEN TIMESTAMP '2026-03-10' END FROM kv_tit;
)");
    // Account A on wallet 18. Title 3 was moved to this wallet above, so its absence from the list
    // is not due to the account; title 5 belongs to bank 237.
    auto a = Conta("1", "1234", "12345", 18);
    auto docs = titulos->ConsultaDocumentosInconsistente("1", a.get());
    // Customer 42 has no document, so sale 1 has two defects, but it is listed once, with the
    // address message. Sale 3 still has its filcob and a customer with a document, which is enough
    // to leave it out.
    ASSERT_EQ(docs->Count(), 2);
    EXPECT_EQ(docs->Items(0)->Sequen, "         2");
    EXPECT_EQ(docs->Items(0)->MensagemInconsistencia, "Cliente sem documento cadastrado.");
    EXPECT_EQ(docs->Items(0)->NumeroNota, 102);
    EXPECT_EQ(docs->Items(0)->SerieInterna, "1 ");
    EXPECT_EQ(docs->Items(1)->Sequen, "         1");
    EXPECT_EQ(docs->Items(1)->MensagemInconsistencia, "Endereço de cobrança não informado na venda.");
    // The branch filter applies along with the account: branch 2 has no such documents.
    EXPECT_EQ(titulos->ConsultaDocumentosInconsistente("2", a.get())->Count(), 0);

    // Only 3: 4's instruction went out.
    titulos->ReabreTitulosInconsistentesNaoEnviados("", a.get());
    EXPECT_EQ(d.Texto("SELECT string_agg(trim(sequen) || flgest, ',' ORDER BY sequen) FROM kv_tit"),
              "1A,2A,3A,4I,5A,6C");
    // The account is required by both calls, and its absence is reported even though the branch is
    // empty too.
    EXPECT_EQ(Erro([&] { titulos->ConsultaDocumentosInconsistente("", nullptr); }), "Conta Bancária não informada!");
    EXPECT_EQ(Erro([&] { titulos->ReabreTitulosInconsistentesNaoEnviados("", nullptr); }),
              "Conta Bancária não informada!");
}

TEST_F(TitulosBancarios, DemoAccountsOfThreeBanks) {
    // Clears the accounts of kContas so that the lookups below can find just what the demo
    // function loads. The detail tables are emptied before the bank table they refer to.
    d.Exec("DELETE FROM kv_ctbxccb; DELETE FROM kv_ccb; DELETE FROM td_cob; DELETE FROM kv_ctb; DELETE FROM kv_ecb;"
           "DELETE FROM td_bco; SELECT carrega_demo_titulos()");
    for (const char* banco : {"001", "085", "237"}) {
        // With bank alone as the key, the first account of that bank is returned.
        auto c = Conta(banco, "", "", -1);
        ASSERT_NE(c, nullptr) << banco;
        ASSERT_NE(c->Titular(), nullptr);
        EXPECT_EQ(c->Titular()->EnderecoList().Count(), 1);
        // Bank numbers depend on the agreement: the procedure refuses a wallet without one, so
        // this check explains a failure of the next.
        EXPECT_FALSE(c->CodigoConvenio.empty());
        EXPECT_EQ(titulos->ListaNossoNumero(c.get(), "", "", 1)->Count(), 1);
    }
}

} // namespace
