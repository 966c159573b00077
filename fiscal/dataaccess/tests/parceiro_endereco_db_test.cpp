/*
 * Checks how the partner and address DAOs search and load rows, against a PostgreSQL test database
 * filled through plain SQL. A base fixture seeds partners and opens the connection, and a derived
 * one adds countries, cities, streets and addresses on top. Tests insert or update rows through
 * the database helper, call the DAOs reached from the shared utility object, and compare the
 * objects these fill or return. Branch codes are stored zero-padded to three characters and
 * partner codes blank-padded to six, and several checks turn on which calls pad their arguments
 * and which take them literally.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

#include "platform/rtl/TDateTime.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUParceiro.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

class ParceiroEndereco : public ::testing::Test {
protected:
    void SetUp() override {
        // Partners 1, 4 and 5 share the first eight document digits, 11222333, so a search by root
        // has several candidates to choose from. Partner 6 is the one with an 11-digit document,
        // and partner 0 differs in both its code and its flgtip of 5.
        d.Exec("INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip) VALUES"
               " ('001', '     1', 'Matriz SA', '11222333000181', 1),"
               " ('001', '     4', 'Filial Leste SA', '11222333000262', 1),"
               " ('001', '     5', 'Filial Oeste SA', '11222333000399', 1),"
               " ('001', '     6', 'João do Cadastro', '98765432100', 0),"
               " ('001', '     0', 'Loja Centro', '11999888000100', 5)");
        // This document appears on no kv_cli row, so partner 5 can be found by it only through the
        // address table.
        d.Exec("INSERT INTO kv_end (filcli, codcli, filend, numend, numdoc) VALUES"
               " ('001', '     5', '001', 1, '11222333000500')");
        // Starts with the parameter off, which leaves searching by root enabled; the document
        // search test switches it to 'T' halfway.
        d.Exec("INSERT INTO kv_pcs (id_pcs, nompcs, tippcs) VALUES (1, 'NOVO_CLIENTE_CNPJ', 'B');"
               "INSERT INTO kv_ipc (id_pcs, vlrboo) VALUES (1, 'F')");
        // The connection has to exist before the next line, which takes the DAO provider from its
        // controller.
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        util = GetLojaneUtilDAO(con->Controlador());
    }

    // The code found for a document, or "" when none.
    std::string PeloDocumento(const std::string& pDocumento) {
        // A successful search fills the partner passed in, so the key is read back from the same
        // object: "001" and "     1" give "001     1", padding included.
        TParceiro p;
        p.Documento = pDocumento;
        return util->ParceiroDAO()->BuscaParceiro(p, TEnumTipoBuscaParceiro::tbDocumento) ? p.FilCli + p.CodCli : "";
    }

    // Declared before the connection because members are destroyed in reverse order: the
    // connection goes first, while the database object still exists.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    // Obtained in SetUp from the connection's controller and not deleted by the fixture, so use it
    // only while con is alive.
    TLojaneUtilDAO* util = nullptr;
};

// Runs one table of documents twice, before and after the parameter changes. Both passes share a
// connection and DAO provider, so the second passes only if the new value takes effect without
// reconnecting.
TEST_F(ParceiroEndereco, DocumentSearchByCompanyRootUnlessEveryCnpjIsANewCustomer) {
    struct Caso {
        const char* Documento;
        // Expected key while the parameter is 'F'; an empty string means the search must fail.
        const char* PorRaiz;
        // Expected key once the parameter is 'T': only a partner's own complete document matches,
        // and neither the root nor an address document helps.
        const char* Exato;
    };
    // With the parameter off, 11222333000343 matches no row, but its root 11222333 leads to
    // partner 1. The 11 digits 11222333000 also begin stored documents yet must find nothing,
    // while the shorter 987654 does find partner 6 by prefix. Surrounding blanks are ignored in
    // both modes.
    const Caso casos[] = {
        // a branch office of the head office's root, not registered itself
        {"11222333000343", "001     1", ""},
        // the exact document first
        {"11222333000262", "001     4", "001     4"},
        {" 11222333000262 ", "001     4", "001     4"},
        // then a partner one of whose addresses carries the document
        {"11222333000500", "001     5", ""},
        // a CPF that begins a company's document never finds the company
        {"11222333000", "", ""},
        {"98765432100", "001     6", "001     6"},
        {"987654", "001     6", ""},
        // a blank document finds nobody
        {"   ", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Documento);
        EXPECT_EQ(PeloDocumento(c.Documento), c.PorRaiz);
    }
    d.Exec("UPDATE kv_ipc SET vlrboo = 'T'");
    for (const auto& c : casos) {
        // The prefix tells a failure of this pass from one for the same document in the first
        // loop.
        SCOPED_TRACE(std::string("exato ") + c.Documento);
        EXPECT_EQ(PeloDocumento(c.Documento), c.Exato);
    }
}

TEST_F(ParceiroEndereco, OtherSearchKinds) {
    // Gives partner 6 the check-out key 002/003/41 and an external code, which the searches below
    // use instead of its own code.
    d.Exec("UPDATE kv_cli SET fil_ck = '002', ecf_ck = '003', cod_ck = 41, codext = 'EXT-6' WHERE codcli = '     6'");
    TParceiroDAO* dao = util->ParceiroDAO();

    TParceiro porCodigo;
    porCodigo.FilCli = "001";
    porCodigo.CodCli = "     4";
    EXPECT_TRUE(dao->BuscaParceiro(porCodigo, TEnumTipoBuscaParceiro::tbCodigo));
    // This search compares the code as stored, so the unpadded "4" misses the row that "     4"
    // has just found.
    porCodigo.CodCli = "4";
    EXPECT_FALSE(dao->BuscaParceiro(porCodigo, TEnumTipoBuscaParceiro::tbCodigo));

    TParceiro checkout;
    auto ck = std::make_unique<TParceiroChaveCheckout>();
    ck->Filial = "002";
    ck->NumeroECF = "003";
    ck->Chave = 41;
    // Ownership moves into the partner and ck is null afterwards, which is why the key is changed
    // through ChaveCheckout() further down.
    checkout.SetChaveCheckout(std::move(ck));
    ASSERT_TRUE(dao->BuscaParceiro(checkout, TEnumTipoBuscaParceiro::tbCodigoCheckout));
    EXPECT_EQ(checkout.FilCli + checkout.CodCli, "001     6");
    // The partner still carries the branch and code filled in by the previous hit, so a failure
    // here also shows that this kind of search does not fall back on them.
    checkout.ChaveCheckout()->Chave = 42;
    EXPECT_FALSE(dao->BuscaParceiro(checkout, TEnumTipoBuscaParceiro::tbCodigoCheckout));

    TParceiro externo;
    externo.CodigoExterno = "EXT-6";
    ASSERT_TRUE(dao->BuscaParceiro(externo, TEnumTipoBuscaParceiro::tbCodigoExterno));
    EXPECT_EQ(externo.CodCli, "     6");

    TParceiro peloEndereco;
    peloEndereco.Documento = "11222333000500";
    ASSERT_TRUE(dao->BuscaParceiro(peloEndereco, TEnumTipoBuscaParceiro::tbParceiroDocumentoEndereco));
    EXPECT_EQ(peloEndereco.CodCli, "     5");

    // Takes both parts literally: "1" and "6" are not padded, unlike in carregaParceiro.
    EXPECT_TRUE(dao->ExisteParceiroPelaPK("001", "     6"));
    EXPECT_FALSE(dao->ExisteParceiroPelaPK("1", "6"));
}

// Loads a natural person with nearly every column filled and a company with many NULLs, so that
// conversions, defaults and the differences between the two kinds of partner show side by side.
TEST_F(ParceiroEndereco, LoadingAPartner) {
    d.Exec("INSERT INTO td_pai (codpai, despai) VALUES ('1058', 'Brasil')");
    d.Exec("INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, numdoc, flgtip, simple, sufram, codpai, insest,"
           " id_org, id_est, id_dat, tipdoc, e_mcon, datnas, codsex, estciv, observ, isento, filend, numend,"
           " cod_rntc, valor1, vallim, denega)"
           " VALUES ('001', '    12', 'Maria', 'Souza', '12345678909', 0, 'T', '123456789', '1058', 'MG1234567',"
           " 'SSP', 'MG', '2001-02-03', 'IE', 'maria@empresa.com', '1980-05-06', 2, 1, 'cliente antiga', 'F', '001', 2,"
           " 'RNTC1', 1500.50, '2027-01-31', 2),"
           " ('001', '    13', 'Atacado Ltda', NULL, '44555666000177', 1, NULL, NULL, '1058', '0620012345',"
           " NULL, NULL, NULL, 'IE', 'compras@atacado.com', NULL, NULL, NULL, NULL, 'T', NULL, NULL, NULL, NULL,"
           " NULL, NULL)");
    // Both partners get a personal e-mail, so the company's result proves that its row here is
    // ignored in favour of e_mcon.
    d.Exec("INSERT INTO kv_spc (filcli, codcli, e_mail) VALUES ('001', '    12', 'maria@casa.com'),"
           " ('001', '    13', 'ninguem@casa.com')");
    // The two addresses differ in state, and kv_cli names 001/2 as the main one, so 'MG' is
    // expected rather than the first row's 'SP'.
    d.Exec("INSERT INTO kv_end (filcli, codcli, filend, numend, sigest) VALUES ('001', '    12', '001', 1, 'SP'),"
           " ('001', '    12', '001', 2, 'MG')");
    d.Exec("INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '    12', 'F'), ('001', '    12', 'Z')");

    // Short arguments are padded before the lookup: "1" becomes "001" and "12" becomes "    12".
    auto p = util->ParceiroDAO()->carregaParceiro("1", "12");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Chave, "001    12");
    EXPECT_EQ(p->FilCli, "001");
    EXPECT_EQ(p->CodCli, "    12");
    EXPECT_EQ(p->Documento, "12345678909");
    EXPECT_EQ(p->TipoPessoa, TEnumTipoParceiro::TEnumTipoParceiro_Fisica);
    EXPECT_EQ(p->RazaoSocial, "Maria");
    EXPECT_EQ(p->NomeFantasia, "Souza");
    EXPECT_EQ(p->RegimeTributario, TEnumRegimeTributario::rtSimplesNacional);
    EXPECT_EQ(p->Sufram, "123456789");
    EXPECT_EQ(p->CodigoPais, 1058);
    // A natural person keeps the registration only as the second document.
    EXPECT_EQ(p->Documento2(), "MG1234567");
    EXPECT_EQ(p->InscricaoEstadual, "");
    EXPECT_EQ(p->TipoDocumento, "IE");
    EXPECT_EQ(p->Documento2Orgao, "SSP");
    EXPECT_EQ(p->Documento2Uf, "MG");
    EXPECT_EQ(p->Documento2Emissao, EncodeDate(2001, 2, 3));
    // the state of the main address, the personal e-mail of a natural person
    EXPECT_EQ(p->SigEst, "MG");
    EXPECT_EQ(p->eMail, "maria@casa.com");
    EXPECT_EQ(p->DatNas, EncodeDate(1980, 5, 6));
    EXPECT_EQ(p->CodSex, TEnumSexo::sxFeminino);
    EXPECT_EQ(p->EstadoCivil, TEnumEstadoCivil::ecSolteiro);
    EXPECT_EQ(p->Observ, "cliente antiga");
    // With isento 'F' these three flags are false, false and true; the company below, with 'T',
    // expects the exact reverse.
    EXPECT_FALSE(p->VendaAoConsumidor);
    EXPECT_FALSE(p->Isento);
    EXPECT_TRUE(p->Revenda);
    EXPECT_EQ(p->FilEnd, "001");
    EXPECT_EQ(p->NumEnd, 2);
    EXPECT_EQ(p->CodRNTC, "RNTC1");
    // Built from whole numbers, 15005 / 10 = 1500.5, so no floating-point literal enters the
    // comparison.
    EXPECT_EQ(p->ValorLimiteCredito, Currency(15005) / Currency(10));
    EXPECT_EQ(p->VencimentoLimiteCredito, EncodeDate(2027, 1, 31));
    EXPECT_EQ(p->Denegado, TEnumParceiroDenegado::TEnumParceiroDenegado_Sim);
    // an unknown relation kind counts as customer
    EXPECT_EQ(p->RelacaoParceiro(),
              (TSetOfRelacaoParceiro{TEnumRelacaoParceiro::rpCliente, TEnumRelacaoParceiro::rpFornecedor}));
    // Loading a partner leaves its address list empty even though two kv_end rows exist; addresses
    // are loaded separately through the address DAO.
    EXPECT_EQ(p->EnderecoList().Count(), 0);

    auto empresa = util->ParceiroDAO()->carregaParceiro("001", "13");
    ASSERT_NE(empresa, nullptr);
    EXPECT_EQ(empresa->InscricaoEstadual, "0620012345");
    EXPECT_EQ(empresa->eMail, "compras@atacado.com");
    // A NULL in simple counts as the normal regime.
    EXPECT_EQ(empresa->RegimeTributario, TEnumRegimeTributario::rtRegimeNormal);
    EXPECT_TRUE(empresa->VendaAoConsumidor);
    EXPECT_TRUE(empresa->Isento);
    EXPECT_FALSE(empresa->Revenda);
    EXPECT_EQ(empresa->SigEst, "");

    // An unknown code yields a null pointer, not an exception or an empty partner.
    EXPECT_EQ(util->ParceiroDAO()->carregaParceiro("001", "99"), nullptr);
    // by the stored document, untrimmed
    EXPECT_EQ(util->ParceiroDAO()->carregaParceiroPeloDocumento("44555666000177")->Chave, "001    13");
    // The leading blank is kept and the lookup fails, whereas BuscaParceiro by document trims its
    // input first.
    EXPECT_EQ(util->ParceiroDAO()->carregaParceiroPeloDocumento(" 44555666000177"), nullptr);
}

// The fixture adds no kv_rel rows, so customer is the relation a partner gets by default, and
// partner 0 gains the branch relation as well. The direct call and the full load must agree.
TEST_F(ParceiroEndereco, RelationsOfTheBranchesOwnPartner) {
    const TSetOfRelacaoParceiro filial{TEnumRelacaoParceiro::rpCliente, TEnumRelacaoParceiro::rpFilial};
    EXPECT_EQ(util->ParceiroDAO()->carregaRelacaoParceiro("1", "0"), filial);
    EXPECT_EQ(util->ParceiroDAO()->carregaParceiro("001", "0")->RelacaoParceiro(), filial);
    EXPECT_EQ(util->ParceiroDAO()->carregaRelacaoParceiro("001", "1"),
              TSetOfRelacaoParceiro{TEnumRelacaoParceiro::rpCliente});
}

class Enderecos : public ParceiroEndereco {
protected:
    void SetUp() override {
        // Must run first: it opens the connection and inserts partner 6, which the UPDATE below
        // changes and the addresses belong to.
        ParceiroEndereco::SetUp();
        d.Exec("INSERT INTO td_pai (codpai, despai) VALUES ('1058', 'Brasil'), ('2496', 'Estados Unidos')");
        // Each city covers a range of five-digit postal prefixes, with a gap between 05999 and
        // 20000 that the postal code test relies on.
        d.Exec("INSERT INTO kv_mun (codigo, nomcid, sigest, codibg, cepini, codcep) VALUES"
               " ('3550308', 'São Paulo', 'SP', 3550308, '01000', '05999'),"
               " ('3304557', 'Rio de Janeiro', 'RJ', 3304557, '20000', '23799')");
        d.Exec("INSERT INTO kv_log (codcep, seqlog, tiplog) VALUES ('01010000', 1, 'Rua'), ('01010000', 2, 'Avenida')");
        // Gives the partner a country for its third address, which has none, to fall back on.
        d.Exec("UPDATE kv_cli SET codpai = '1058' WHERE codcli = '     6'");
        // The first address is complete except for its IBGE code. The second lies abroad but
        // carries Brazilian city, state and municipal data that loading must override. The third
        // lacks a country and has letters for a postal code.
        d.Exec(
            "INSERT INTO kv_end (filcli, codcli, filend, numend, numdoc, endere, numero, comple, bairro, tipend,"
            " codpai, codibg, codcep, codlog, codcid, insmun, sigest, codddd, numfon, fil_ck, ecf_ck, cod_ck, codext)"
            " VALUES ('001', '     6', '001', 1, '98765432100', 'Rua Direita', '10', 'ap 3', 'Centro', 1,"
            " '1058', NULL, '01010', '000', '3550308', '777', 'SP', '11', ' 32221000 ', '002', '003', 9, 'E1'),"
            " ('001', '     6', '001', 2, NULL, '5th Avenue', '1', NULL, NULL, 2,"
            " '2496', 123, '10001', NULL, '3550308', '555', 'SP', NULL, NULL, NULL, NULL, NULL, NULL),"
            " ('001', '     6', '002', 3, NULL, 'Rua B', NULL, NULL, NULL, 3,"
            " NULL, 3304999, 'ABCDE', NULL, '3304557', NULL, 'RJ', NULL, NULL, NULL, NULL, NULL, NULL)");
    }
};

TEST_F(Enderecos, LoadingAddressesInBrazilAndAbroad) {
    // An empty branch and a zero number mean no filter, so all three addresses come back.
    auto lista = util->EnderecoDAO()->carregaEnderecos("1", "6", "", 0);
    ASSERT_EQ(lista->Count(), 3);

    const TEndereco& br = *lista->Items(0);
    // The key joins the address branch and the unpadded number: "001" and 1 give "0011".
    EXPECT_EQ(br.Chave, "0011");
    EXPECT_EQ(br.Documento, "98765432100");
    EXPECT_EQ(br.FilCli + br.CodCli, "001     6");
    EXPECT_EQ(br.CodFil, "001");
    EXPECT_EQ(br.NumEnd, 1);
    EXPECT_EQ(br.Logradouro, "Rua Direita");
    EXPECT_EQ(br.Numero, "10");
    EXPECT_EQ(br.Comple, "ap 3");
    EXPECT_EQ(br.Bairro, "Centro");
    EXPECT_EQ(br.Tipo, 1);
    EXPECT_EQ(br.CodPai, 1058);
    EXPECT_EQ(br.Pais, "Brasil");
    EXPECT_EQ(br.Cidade, "São Paulo");
    EXPECT_EQ(br.CodIbg, 3550308); // the city's, the address has none
    // codcep '01010' and codlog '000' join to 01010000, and the leading zero disappears in the
    // integer.
    EXPECT_EQ(br.CEP, 1010000);
    EXPECT_EQ(br.CodigoMunicipio, "3550308");
    EXPECT_EQ(br.InsMun, "777");
    EXPECT_EQ(br.SiglaUF, "SP");
    EXPECT_EQ(br.DDD(), "11");
    EXPECT_EQ(br.Telefone(), "32221000");
    // Two kv_log rows share postal code 01010000; the one with seqlog 2 is expected.
    EXPECT_EQ(br.TipoLogradouro, "Avenida");
    ASSERT_NE(br.ChaveAlternativaParceiro(), nullptr);
    EXPECT_EQ(br.ChaveAlternativaParceiro()->Filial, "002");
    EXPECT_EQ(br.ChaveAlternativaParceiro()->NumeroECF, "003");
    // cod_ck goes into the address's own alternative key, while fil_ck and ecf_ck go into the
    // partner key checked above.
    EXPECT_EQ(br.ChaveAlternativaEndereco, 9);

    // Abroad, whatever the row holds.
    const TEndereco& ex = *lista->Items(1);
    EXPECT_EQ(ex.CodPai, 2496);
    EXPECT_EQ(ex.Pais, "Estados Unidos");
    EXPECT_EQ(ex.SiglaUF, "EX");
    EXPECT_EQ(ex.CodigoMunicipio, "9999999");
    EXPECT_EQ(ex.CodIbg, 9999999);
    EXPECT_EQ(ex.CEP, 0);
    EXPECT_EQ(ex.InsMun, "");

    // The partner's country when the address has none; the address's own IBGE code; a postal code that is no
    // number.
    const TEndereco& outro = *lista->Items(2);
    EXPECT_EQ(outro.Chave, "0023");
    EXPECT_EQ(outro.CodPai, 1058);
    EXPECT_EQ(outro.Pais, "Brasil");
    EXPECT_EQ(outro.CodIbg, 3304999);
    EXPECT_EQ(outro.CEP, 0);
    EXPECT_EQ(outro.TipoLogradouro, "");

    // The branch "2" is padded to "002", and together with number 3 it narrows the list to one
    // address.
    auto um = util->EnderecoDAO()->carregaEnderecos("001", "     6", "2", 3);
    ASSERT_EQ(um->Count(), 1);
    EXPECT_EQ(um->Items(0)->Logradouro, "Rua B");
    // No match gives an empty list rather than a null pointer.
    EXPECT_EQ(util->EnderecoDAO()->carregaEnderecos("001", "99", "", 0)->Count(), 0);
}

TEST_F(Enderecos, SearchingAnAddress) {
    TParceiro dono;
    dono.FilCli = "001";
    dono.CodCli = "     6";
    TEnderecoDAO* dao = util->EnderecoDAO();
    // Turns a search into "branch/number", or "-" on failure. The address is taken by reference
    // because the search writes its result into it.
    const auto achado = [&](TEndereco& e, TEnumTipoBuscaParceiro t) {
        return dao->BuscaEndereco(e, dono, t) ? e.CodFil + "/" + std::to_string(e.NumEnd) : std::string("-");
    };

    TEndereco doc;
    doc.CodFil.clear();
    doc.Documento = " 98765432100 ";
    EXPECT_EQ(achado(doc, TEnumTipoBuscaParceiro::tbDocumento), "001/1");
    EXPECT_EQ(doc.Documento, "98765432100");
    // without a matching document the rows without one qualify
    TEndereco semDoc;
    semDoc.CodFil.clear();
    semDoc.Documento = "11111111111";
    // Addresses 001/2 and 002/3 both have no document; the first of them is returned.
    EXPECT_EQ(achado(semDoc, TEnumTipoBuscaParceiro::tbDocumento), "001/2");
    // The key splits into branch 002 and number 3, which picks the second of the two addresses
    // without a document.
    TEndereco chave("0023");
    EXPECT_EQ(achado(chave, TEnumTipoBuscaParceiro::tbDocumento), "002/3");
    TEndereco codigo("0012");
    EXPECT_EQ(achado(codigo, TEnumTipoBuscaParceiro::tbCodigo), "001/2");
    TEndereco inexistente("0019");
    EXPECT_EQ(achado(inexistente, TEnumTipoBuscaParceiro::tbCodigo), "-");

    TEndereco checkout;
    checkout.CodFil.clear();
    auto ck = std::make_unique<TParceiroChaveCheckout>();
    ck->Filial = "002";
    ck->NumeroECF = "003";
    checkout.SetChaveAlternativaParceiro(std::move(ck));
    // Matches cod_ck, so owner 002/003 and address key 9 together identify 001/1.
    checkout.ChaveAlternativaEndereco = 9;
    EXPECT_EQ(achado(checkout, TEnumTipoBuscaParceiro::tbCodigoCheckout), "001/1");

    TEndereco externo;
    externo.CodigoExterno = "E1";
    EXPECT_EQ(achado(externo, TEnumTipoBuscaParceiro::tbCodigoExterno), "001/1");
    TEndereco qualquer;
    // BuscaParceiro finds a partner with this kind, but here an address with nothing filled in
    // gets no result.
    EXPECT_EQ(achado(qualquer, TEnumTipoBuscaParceiro::tbParceiroDocumentoEndereco), "-");
}

TEST_F(Enderecos, CitiesByPostalCodeAndIbgeCode) {
    d.Exec("INSERT INTO kv_ibg (codibg, nommun, sigest) VALUES (3550308, 'São Paulo', 'SP'),"
           " (2927408, 'Salvador', 'BA')");
    TEndereco e;
    // The hyphen is accepted, and the prefix 01310 falls within São Paulo's range of 01000 to
    // 05999.
    ASSERT_TRUE(util->EnderecoDAO()->BuscaMunicipioPeloCEP(e, "01310-100"));
    EXPECT_EQ(e.CodigoMunicipio, "3550308");
    // The city name comes back in capitals without accents, although it is stored as 'São Paulo'.
    EXPECT_EQ(e.Cidade, "SAO PAULO");
    EXPECT_EQ(e.SiglaUF, "SP");
    TEndereco rio;
    // The prefix 23799 is the last of Rio's range, so the upper bound is inclusive.
    EXPECT_TRUE(util->EnderecoDAO()->BuscaMunicipioPeloCEP(rio, "23799999"));
    EXPECT_EQ(rio.Cidade, "RIO DE JANEIRO");
    TEndereco fora;
    // The prefix 06000 lies just past São Paulo's range and before Rio's, so nothing matches and
    // the address keeps its empty city.
    EXPECT_FALSE(util->EnderecoDAO()->BuscaMunicipioPeloCEP(fora, "06000000"));
    EXPECT_EQ(fora.Cidade, "");

    TEndereco ibge;
    ASSERT_TRUE(util->EnderecoDAO()->BuscaMunicipioPeloIBGE(ibge, 3550308));
    EXPECT_EQ(ibge.Cidade, "SAO PAULO");
    EXPECT_EQ(ibge.SiglaUF, "SP");
    EXPECT_FALSE(util->EnderecoDAO()->BuscaMunicipioPeloIBGE(ibge, 1));
    // The value does not fit in 32 bits; it must simply fail to match, not wrap round to another
    // code or raise an error.
    EXPECT_FALSE(util->EnderecoDAO()->BuscaMunicipioPeloIBGE(ibge, 9999999999LL));
}

} // namespace
