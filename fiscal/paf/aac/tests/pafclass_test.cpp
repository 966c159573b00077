/*
 * Tests for the PAF record classes: how setters clean or cut values, how a grand total is rounded,
 * how a record travels through its one-line text form, how DAVs are sorted, and how the switch
 * table maps names to fields. Each test builds its own objects, so the tests share no state.
 * Inside a test, order matters: later checks often rely on what earlier calls left in the same
 * object.
 */
#include "fiscal/paf/aac/ACBrPAFClass.h"

#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

namespace {

TEST(PAFClass, SettersNormaliseWhatTheyStore) {
    TACBrECFEmpresa sh;
    // The second column is expected of both CNPJ and IM: digits only, cut at 14, so the 16 digits
    // of the second row lose their final 99. IE does the same, except that the exact text ISENTO
    // is kept; lower case or a leading blank makes it empty.
    const struct {
        std::string Valor;
        std::string CNPJ;
        std::string IE;
    } casos[] = {
        {"11.222.333/0001-81", "11222333000181", "11222333000181"},
        {"1122233300018199", "11222333000181", "11222333000181"},
        {"ISENTO", "", "ISENTO"},
        {"isento", "", ""},
        {" ISENTO", "", ""},
    };
    for (const auto& c : casos) {
        sh.SetCNPJ(c.Valor);
        sh.SetIE(c.Valor);
        sh.SetIM(c.Valor);
        EXPECT_EQ(sh.CNPJ(), c.CNPJ) << c.Valor;
        EXPECT_EQ(sh.IE(), c.IE) << c.Valor;
        EXPECT_EQ(sh.IM(), c.CNPJ) << c.Valor;
    }
    sh.SetRazaoSocial("  Casa  ");
    EXPECT_EQ(sh.RazaoSocial(), "  Casa  ");

    TACBrECFArquivo a;
    // Blanks go before the cut to 32 characters; cutting first would keep two blanks and only 30
    // digits.
    a.SetMD5("  0123456789abcdef0123456789abcdefFF  ");
    EXPECT_EQ(a.MD5(), "0123456789ABCDEF0123456789ABCDEF");
    a.SetNome(std::string(45, 'n'));
    EXPECT_EQ(a.Nome(), std::string(40, 'n'));
    a.SetNome("  programa.exe ");
    EXPECT_EQ(a.Nome(), "programa.exe");

    TACBrECFInfoPaf paf;
    // Trimmed, then cut to ten characters, which leaves the final dot in place.
    paf.SetVersao(" 1.2.3.4.5.6.7");
    EXPECT_EQ(paf.Versao(), "1.2.3.4.5.");

    TACBrECFArquivos lista;
    EXPECT_EQ(lista.Add(std::string(41, 'x')), 0);
    EXPECT_EQ(lista.Objects(0).Nome(), std::string(40, 'x'));
    EXPECT_THROW(lista.Objects(1), EListError);
}

TEST(PAFClass, GrandTotalRoundsHalfToEven) {
    // The first two pairs are exact ties: 12.5 hundredths goes down to 12 and 37.5 goes up to 38,
    // the even neighbour each time.
    const std::pair<double, double> casos[] = {{0.125, 0.12},   {0.375, 0.38},  {1234.565, 1234.56},
                                               {-0.125, -0.12}, {10.004, 10.0}, {10.006, 10.01}};
    for (const auto& [valor, esperado] : casos) {
        TACBrAACECF e;
        e.SetValorGT(valor);
        EXPECT_DOUBLE_EQ(e.ValorGT(), esperado) << valor;
    }
}

TEST(PAFClass, LinhaDadosRoundTripAndBadParts) {
    TACBrAACECF e;
    e.NumeroSerie = "BE0910 ";
    e.CRO = 3;
    e.SetValorGT(1234.56);
    e.DtHrAtualizado = EncodeDateTime(2024, 1, 31, 23, 59, 58, 0);
    e.CNI = 7;
    EXPECT_EQ(e.LinhaDados(), "BE0910 |3|1234,56|20240131235958|7");

    TACBrAACECF lido;
    lido.SetLinhaDados(e.LinhaDados());
    EXPECT_EQ(lido.LinhaDados(), e.LinhaDados());
    // A decimal point is read as well as the comma that LinhaDados writes.
    lido.SetLinhaDados("X|9|1.5|20240101000000|2");
    EXPECT_DOUBLE_EQ(lido.ValorGT(), 1.5);

    // Three parts change nothing.
    lido.SetLinhaDados("OUTRA|1|2");
    EXPECT_EQ(lido.NumeroSerie, "X");

    // Four parts: no CNI; a grand total with thousands and decimal separators does not convert; a bad moment is 0.
    lido.SetLinhaDados("Y|abc|1.234,56|2024133");
    EXPECT_EQ(lido.NumeroSerie, "Y");
    // CRO was 9 and CNI 2 from the line read before, so a bad or absent part resets its field
    // instead of keeping the old value.
    EXPECT_EQ(lido.CRO, 0);
    EXPECT_EQ(lido.ValorGT(), 0);
    EXPECT_EQ(lido.DtHrAtualizado.Val, 0);
    EXPECT_EQ(lido.CNI, 0);

    // Missing pieces of the moment count as 0.
    lido.SetLinhaDados("Z|1|0,5|20240131|4");
    EXPECT_EQ(FormatDateTime("yyyymmddhhnnss", lido.DtHrAtualizado), "20240131000000");
    EXPECT_EQ(lido.CNI, 4);
}

TEST(PAFClass, DAVsSortByDayThenNumberAsText) {
    TACBrECFDAVs davs;
    const auto novo = [&](const char* numero, TDateTime dia, double valor) {
        TACBrECFDAV& d = davs.New();
        d.Numero = numero;
        d.DtEmissao = dia;
        d.Valor = valor;
    };
    // On 2 January "10" comes before "9" because the character 1 sorts before 9; blanks around " 2
    // " are kept.
    novo("9", EncodeDate(2024, 1, 2), 1.5);
    novo("10", EncodeDate(2024, 1, 2), 2.25);
    novo("1", EncodeDateTime(2024, 1, 3, 8, 0, 0, 0), 3);
    novo(" 2 ", EncodeDate(2024, 1, 1), 4);
    EXPECT_DOUBLE_EQ(davs.ValorTotalAcumulado(), 10.75);
    davs.Ordenar();
    std::string ordem;
    for (const auto& d : davs)
        ordem += d->Numero + ";";
    EXPECT_EQ(ordem, " 2 ;10;9;1;");
    EXPECT_EQ(TACBrECFDAVs().ValorTotalAcumulado(), 0);

    TACBrECFDAV copia;
    copia.Assign(davs.Objects(1));
    EXPECT_EQ(copia.Numero, "10");
    EXPECT_DOUBLE_EQ(copia.Valor, 2.25);
}

TEST(PAFClass, SwitchTableFollowsTheFieldsInOrder) {
    TACBrECFInfoPaf paf;
    EXPECT_STREQ(kChavesConfigApp[0].Nome, "RealizaPreVenda");
    EXPECT_STREQ(kChavesConfigApp[30].Nome, "TrocoEmCartao");
    for (const TACBrChaveConfigApp& c : kChavesConfigApp) {
        // With one flag on, two table rows sharing a field would be counted as 2.
        paf.*c.Campo = true;
        int ligadas = 0;
        for (const TACBrChaveConfigApp& d : kChavesConfigApp)
            ligadas += paf.*d.Campo ? 1 : 0;
        EXPECT_EQ(ligadas, 1) << c.Nome; // each name has a field of its own
        paf.*c.Campo = false;
    }
    // The loop above would not notice two swapped names, so this ties position 23 to its field.
    paf.*kChavesConfigApp[23].Campo = true;
    EXPECT_TRUE(paf.RecompoeGT);
}

} // namespace
