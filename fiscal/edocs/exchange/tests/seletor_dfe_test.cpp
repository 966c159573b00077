// The ERP tagged file reader: paths of tags, groups and their counters, continuation lines and typed reads.
#include "fiscal/edocs/exchange/KVUSeletorDfe.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

TStringList Linhas(const std::vector<std::string>& pLinhas) {
    TStringList l;
    for (const auto& s : pLinhas) {
        l.Add(s);
    }
    return l;
}

// Gives the message of the exception, or an empty string when nothing was thrown, so a call that
// wrongly succeeds fails against the expected text. Exceptions not derived from Exception pass
// through.
template <class F> std::string Erro(F pChamada) {
    try {
        pChamada();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

TEST(SeletorDfe, CaminhosGruposEContinuacao) {
    // Tags without a value open groups, and tags with a value belong to the group open at that
    // point, so <CNPJ> lands under <dest> and <xNome> under <emit>. The first line has no tag
    // above it to continue and is dropped.
    const TStringList l = Linhas({"ignorada antes de tudo", "<cab>", "<natop>VENDA", "<dados>", "<dest>", "<CNPJ>123",
                                  "<infadic>", "<infcpl>  Linha 1", "Linha 2  ", "", "<emit>", "<xNome>  EMPRESA  "});
    const TSeletorDfe s(TEnumDfeTipoArquivo::dfeTaNF, l);
    EXPECT_EQ(s.LerStr("<cab>/<natop>", true), "VENDA");
    EXPECT_EQ(s.LerStr("<dados>/<dest>/<cnpj>", true), "123");
    EXPECT_EQ(s.Qtd("<dados>/<dest>"), 1);
    // On the path of a value, Qtd tells whether it is present: 1 under <dest>, where the file has
    // it, and 0 under <emit>, where it does not.
    EXPECT_EQ(s.Qtd("<dados>/<dest>/<cnpj>"), 1);
    EXPECT_EQ(s.Qtd("<dados>/<emit>/<cnpj>"), 0);
    // Untagged lines join the value above with CR LF; the whole value is trimmed.
    EXPECT_EQ(s.LerStr("<dados>/<infadic>/<infcpl>", true), "Linha 1\r\nLinha 2");
    // Tags are asked in any case.
    EXPECT_EQ(s.LerStr("<DADOS>/<Emit>/<XNOME>", true), "EMPRESA");
    EXPECT_EQ(s.LerStr("<ignorada>", false), "");
}

TEST(SeletorDfe, ItensSubgruposEContadores) {
    // Groups ending in a number repeat, and each carries its own values. Some values are placed
    // before the first numbered group or subgroup on purpose, to show which of them are dropped.
    const TStringList l =
        Linhas({"<cab>",    "<versao>4.00",    "<ref>",     "<snnf>ignorada", "<ref1>",      "<srefnfe>CHAVE1",
                "<ref2>",   "<srefnfe>CHAVE2", "<dados>",   "<prod>",         "<cprod>fora", "<item1>",
                "<cprod>A", "<icms>",          "<cst>40",   "<vprod>10,00",   "<item2>",     "<cprod>B",
                "<di1>",    "<ndi>77",         "<totais>",  "<vbc>ignorado",  "<totalicms>", "<vbc>5,00",
                "<pag1>",   "<tpag>1",         "<pag2>",    "<tpag>3",        "<pag2>",      "<cobr>",
                "<nfat>9",  "<dup1>",          "<ndup>001", "<dup2>",         "<ndup>002"});
    const TSeletorDfe s(TEnumDfeTipoArquivo::dfeTaNF, l);
    // The letter N in place of the number asks for the counter of the group: item1 and item2 give
    // 2. Reads use the real number instead.
    EXPECT_EQ(s.Qtd("<dados>/<prod>/<itemN>"), 2);
    EXPECT_EQ(s.LerStr("<dados>/<prod>/<item1>/<icms>/<cst>", true), "40");
    EXPECT_EQ(s.LerStr("<dados>/<prod>/<item2>/<cprod>", true), "B");
    // A value after a subgroup belongs to the subgroup.
    EXPECT_EQ(s.LerStr("<dados>/<prod>/<item1>/<icms>/<vprod>", true), "10,00");
    // <vprod> came after <icms> had opened, so it is stored there and the item itself has none.
    // The order of lines in the file decides the owner.
    EXPECT_EQ(s.Qtd("<dados>/<prod>/<item1>/<vprod>"), 0);
    // The value "fora" stood between <prod> and the first item, where it has no owner, and is
    // dropped without an error. The same happens to <snnf> before <ref1> and to <vbc> before
    // <totalicms>.
    EXPECT_EQ(s.Qtd("<dados>/<prod>/<cprod>"), 0);
    // The counter belongs to the item that holds the group, so the path must say which item is
    // meant.
    EXPECT_EQ(s.Qtd("<dados>/<prod>/<item2>/<diN>"), 1);
    EXPECT_EQ(s.LerStr("<dados>/<prod>/<item2>/<di1>/<ndi>", true), "77");
    EXPECT_EQ(s.Qtd("<cab>/<ref>/<refN>"), 2);
    EXPECT_EQ(s.LerStr("<cab>/<ref>/<ref2>/<srefnfe>", true), "CHAVE2");
    EXPECT_EQ(s.Qtd("<cab>/<ref>/<snnf>"), 0);
    EXPECT_EQ(s.Qtd("<dados>/<totais>/<vbc>"), 0);
    EXPECT_EQ(s.LerStr("<dados>/<totais>/<totalicms>/<vbc>", true), "5,00");
    // Reopening the open group counts nothing.
    EXPECT_EQ(s.Qtd("<dados>/<pagN>"), 2);
    // The second <pag2> line did not clear the group: the value read before it is still there.
    EXPECT_EQ(s.LerStr("<dados>/<pag2>/<tpag>", true), "3");
    EXPECT_EQ(s.Qtd("<dados>/<cobr>/<dupN>"), 2);
    // Unlike <prod> and <ref>, the <cobr> group keeps a value of its own, next to its numbered
    // <dup> groups.
    EXPECT_EQ(s.LerStr("<dados>/<cobr>/<nfat>", true), "9");
    EXPECT_EQ(s.LerStr("<dados>/<cobr>/<dup2>/<ndup>", true), "002");
}

TEST(SeletorDfe, ArquivosRecusados) {
    // A tag given twice in the same group has no single value, so the constructor refuses the file
    // and names the full path. The same tag in different groups is accepted, as <cprod> in two
    // items shows above.
    const TStringList repetida = Linhas({"<dados>", "<emit>", "<cnpj>1", "<cnpj>2"});
    EXPECT_EQ(Erro([&] { TSeletorDfe(TEnumDfeTipoArquivo::dfeTaNF, repetida); }),
              "Tag repetida no arquivo do ERP: <dados>/<emit>/<cnpj>");
    const TStringList vazia;
    for (const auto tipo :
         {TEnumDfeTipoArquivo::dfeTaCANC, TEnumDfeTipoArquivo::dfeTaINUT, TEnumDfeTipoArquivo::dfeTaSTAT}) {
        // The refusal depends on the type alone: the list is empty, so there is no line in it that
        // could cause the error.
        EXPECT_EQ(Erro([&] { TSeletorDfe(tipo, vazia); }), "Classe não está preparada para este tipo de arquivo.");
    }
}

TEST(SeletorDfe, LeiturasTipadas) {
    // The file's own conventions, whatever the process's C locale: "1.5" is no number here.
    const TStringList l =
        Linhas({"<cab>", "<a>10,5", "<b>1,123456", "<c>12345", "<d>01022024", "<e>01/02/2024", "<f>0,1234567890123",
                "<g>18122026103015", "<h>F", "<i>abc", "<j>32/13/2024", "<k>1.5"});
    const TSeletorDfe s(TEnumDfeTipoArquivo::dfeTaNF, l);
    EXPECT_EQ(s.LerCurr("<cab>/<a>", true), Currency(10.5));
    // Currency holds four decimals as a scaled integer, and further digits are cut, not rounded:
    // 1,123456 gives 11234, where rounding would give 11235.
    EXPECT_EQ(s.LerCurr("<cab>/<b>", true), Currency::FromRaw(11234));
    EXPECT_EQ(s.LerCurr("<cab>/<c>", true), Currency(12345));
    EXPECT_EQ(s.LerCurr("<cab>/<ausente>", false), Currency());
    // The last argument is the number of decimals kept: ten digits of 0,1234567890123 here, and
    // two of 1,123456 on the next line.
    EXPECT_DOUBLE_EQ(s.LerDouble("<cab>/<f>", true, 10), 0.1234567890);
    EXPECT_DOUBLE_EQ(s.LerDouble("<cab>/<b>", true, 2), 1.12);
    const TDateTime fev = EncodeDate(2024, 2, 1);
    // The value may be shorter than its format: with eight digits and no time part, the result is
    // midnight of that day. The slashed format on the next line behaves the same way.
    EXPECT_EQ(static_cast<double>(s.LerDateTime("<cab>/<d>", "ddmmAAAAhhMMss", true)), static_cast<double>(fev));
    EXPECT_EQ(static_cast<double>(s.LerDateTime("<cab>/<e>", "DD/MM/AAAA HH:MM:SS", true)), static_cast<double>(fev));
    // The time is a fraction of a day held in a double, so it is compared with a tolerance, 1e-9
    // of a day, which is less than a millisecond.
    EXPECT_NEAR(static_cast<double>(s.LerDateTime("<cab>/<g>", "ddmmAAAAhhMMss", true)),
                static_cast<double>(EncodeDate(2026, 12, 18) + EncodeTime(10, 30, 15, 0)), 1e-9);
    // The same field read as a date loses its time of 10:30:15.
    EXPECT_EQ(static_cast<double>(s.LerDate("<cab>/<g>", "ddmmAAAAhhMMss", true)),
              static_cast<double>(EncodeDate(2026, 12, 18)));
    EXPECT_EQ(static_cast<double>(s.LerDateTime("<cab>/<ausente>", "ddmmAAAAhhMMss", false)), 0.0);
    // The format must be one the reader knows. Another spelling is refused even though the value
    // is a good date, and the message repeats the format as it was passed.
    EXPECT_EQ(Erro([&] { s.LerDateTime("<cab>/<d>", "dd/mm/yyyy", true); }),
              "Formato \"dd/mm/yyyy\" inválido ao executar TSeletorDfe.LerDateTime");
    // The last argument stands in for an absent value, so a missing tag reads as true here. A
    // value in the file wins over it, as "F" does on the next line.
    EXPECT_TRUE(s.LerBool("<cab>/<ausente>", false, "T"));
    EXPECT_FALSE(s.LerBool("<cab>/<h>", false, "T"));
    EXPECT_EQ(s.LerInt("<cab>/<ausente>", false), 0);
    EXPECT_EQ(s.LerInt64("<cab>/<c>", true), 12345);
    // The mandatory read names the path as the caller wrote it.
    EXPECT_EQ(Erro([&] { s.LerStr("<cab>/<NatOp>", true); }), "Leitura de \"<cab>/<NatOp>\" retornou vazia.");
    // Values that are no number or date fail with the conversion error.
    for (const auto& f : std::vector<std::function<void()>>{
             [&] { s.LerInt("<cab>/<i>", true); }, [&] { s.LerCurr("<cab>/<i>", true); },
             [&] { s.LerCurr("<cab>/<k>", true); }, [&] { s.LerDouble("<cab>/<i>", true, 2); },
             [&] { s.LerDateTime("<cab>/<j>", "DD/MM/AAAA HH:MM:SS", true); },
             [&] { s.LerDateTime("<cab>/<i>", "ddmmAAAAhhMMss", true); }}) {
        // Each value is present, so these are failures of conversion and not of a mandatory read:
        // "abc" is neither number nor date, "1.5" has a point for a comma, and 32/13/2024 has no
        // such day or month.
        EXPECT_THROW(f(), EConvertError);
    }
}

} // namespace
