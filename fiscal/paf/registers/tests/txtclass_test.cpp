/*
 * Exercises the text-record builder from single fields up to files shared between processes. The
 * formatter cases run one call each on a fresh builder, while the buffer test keeps one builder
 * and one temporary file through a fixed sequence, so its steps depend on those before them. The
 * layout test takes the general fill routines as the reference and demands the same text from the
 * line formatter. The last test forks two writers on one file and counts whole lines afterwards.
 */
#include "fiscal/paf/registers/ACBrTXTClass.h"
#include "fiscal/paf/registers/PAFLayout.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <map>

namespace {

// Builds a new builder for each call, so no delimiter or trimming setting can leak from one case
// to the next.
std::string Txt(const std::function<std::string(const TACBrTXTClass&)>& f, const std::string& delimitador = "") {
    TACBrTXTClass t;
    t.SetDelimitador(delimitador);
    return f(t);
}

} // namespace

// Field rules in one table: text is cut to the width or filled up to it, width 0 leaves it as it
// is, and widths count characters, so "Ação" gets two blanks to reach 6.
TEST(TACBrTXTClass, FieldFormatters) {
    // Numbers lose their separator and are filled with zeros: 12.5 with two decimals becomes 1250
    // and then 00001250. Halves round away from zero, so 10.125 gives 1013 and 2.5 gives 3, where
    // rounding to even would give 1012 and 2. The sign stays beside its digits, as in 00-150. A
    // masked number longer than its width is not cut.
    struct Case {
        std::function<std::string(const TACBrTXTClass&)> campo;
        const char* esperado;
    } cases[] = {
        {[](auto& t) { return t.RFill("AB", 5, ' '); }, "AB   "},
        {[](auto& t) { return t.RFill("AB", 5, '?'); }, "AB???"},
        {[](auto& t) { return t.RFill("A B", 5, '?'); }, "A?B??"},
        {[](auto& t) { return t.RFill("ABCDEF", 3); }, "ABC"},
        {[](auto& t) { return t.LFill(std::string("ABCDEF"), 3); }, "ABC"},
        {[](auto& t) { return t.LFill(std::string("12"), 5, false, '0'); }, "00012"},
        {[](auto& t) { return t.RFill("Ação", 6); }, "Ação  "},
        {[](auto& t) { return t.RFill("AB", 0); }, "AB"},
        {[](auto& t) { return t.LFill(std::string(), 5, true); }, ""},
        {[](auto& t) { return t.LFill(12.5, 8, 2); }, "00001250"},
        {[](auto& t) { return t.LFill(-1.5, 6, 2); }, "00-150"},
        {[](auto& t) { return t.LFill(10.125, 6, 2); }, "001013"},
        {[](auto& t) { return t.LFill(2.5, 4, 0); }, "0003"},
        {[](auto& t) { return t.LFill(0.0, 4, 2, true); }, ""},
        {[](auto& t) { return t.LFill(0.5, 4, 2, true); }, "0050"},
        {[](auto& t) { return t.LFill(1234.5, 3, 2, false, '0', "#,##0.00"); }, "1.234,50"},
        {[](auto& t) { return t.LFill(int64_t{-5}, 4); }, "00-5"},
        {[](auto& t) { return t.LFill(0, 4, true); }, ""},
        {[](auto& t) { return t.LFill(TDateTime(45292.5), "yyyymmddhhnnss"); }, "20240101120000"},
        {[](auto& t) { return t.LFill(TDateTime(0), "ddmmyyyy"); }, ""},
        {[](auto& t) { return t.LFill(TDateTime(0), "ddmmyyyy", false); }, "30121899"},
        {[](auto& t) { return t.DFill(1.5, 2); }, "1,50"},
        {[](auto& t) { return t.DFill(0, 2, true); }, ""},
        {[](auto& t) { return t.VDFill(Variant::Null()); }, ""},
        {[](auto& t) { return t.VDFill(Variant(Currency(3)), 1); }, "3,0"},
        {[](auto& t) { return t.VLFill(Variant(), 5); }, ""},
        {[](auto& t) { return t.VLFill(Variant(1.25), 5, 2); }, "00125"},
    };
    // The index in the failure message counts from zero in the table above.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Txt(cases[i].campo), cases[i].esperado) << "case " << i;

    // the delimiter goes in front of every field; trimming applies to the whole
    EXPECT_EQ(Txt([](auto& t) { return t.RFill("AB", 3); }, "|"), "|AB ");
    // An empty date still yields its delimiter, otherwise the following fields would move one
    // place to the left.
    EXPECT_EQ(Txt([](auto& t) { return t.LFill(TDateTime(0), "ddmmyyyy"); }, "|"), "|");
    TACBrTXTClass t;
    // With trimming on, the three blanks that RFill adds to "AB" are taken off again.
    t.SetTrimString(true);
    EXPECT_EQ(t.RFill("AB", 5), "AB");
    try {
        // The line after the call is reached only if no exception came, and then fails the test.
        t.VLFill(Variant("abc"), 5);
        ADD_FAILURE();
    } catch (const EACBrTXTClassErro& e) {
        EXPECT_EQ(e.Message(), "Parâmetro \"Value\" não possui um valor numérico.");
    }
}

// Follows one builder through missing names, repeated writes, reload, reset and automatic writing.
// The order matters, because the indexes and file sizes expected later depend on the state left by
// the earlier steps.
TEST(TACBrTXTClass, AddAndBufferedWrites) {
    TTempDirectory dir;
    const std::string arquivo = dir.Path() + "a.txt";
    TACBrTXTClass t;
    // Add returns the index of the new line, or -1 when there is nothing to add. With trimming on,
    // a line of blanks counts as nothing too.
    EXPECT_EQ(t.Add(""), -1);
    t.SetTrimString(true);
    EXPECT_EQ(t.Add("   "), -1);
    t.SetTrimString(false);
    try {
        t.Add("x");
        t.WriteBuffer();
        ADD_FAILURE();
    } catch (const EACBrTXTClassErro& e) {
        EXPECT_EQ(e.Message(), "\"NomeArquivo\" não especificado");
    }
    try {
        t.LoadFromFile();
        ADD_FAILURE();
    } catch (const EACBrTXTClassErro& e) {
        EXPECT_EQ(e.Message(), "\"Nome do Arquivo\" não especificado");
    }
    // Starts again from no lines, so that the next Add returns index 0 and the file compared below
    // holds just the two lines added here.
    t.Conteudo().Clear();

    // without a buffer size the lines stay and a second write repeats them
    t.SetNomeArquivo(arquivo);
    EXPECT_EQ(t.Add("ORÇAMENTO"), 0);
    EXPECT_EQ(t.Add("B"), 1);
    t.WriteBuffer();
    t.SaveToFile();
    // The file is in Windows-1252, where Ç is the single byte C7. The literal is split after it
    // because the following A is also a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(ReadFileBytes(arquivo), "OR\xC7"
                                      "AMENTO\r\nB\r\nOR\xC7"
                                      "AMENTO\r\nB\r\n");
    // Loading replaces the lines in memory: the count is the 4 lines of the file, not 2 plus 4,
    // and the text is UTF-8 again.
    t.LoadFromFile();
    EXPECT_EQ(t.Conteudo().Count(), 4);
    EXPECT_EQ(t.Conteudo()[2], "ORÇAMENTO");

    // Reset drops the lines and deletes the file but keeps the file name, since the automatic
    // write further down reaches the same path without setting it again.
    t.Reset();
    EXPECT_EQ(t.Conteudo().Count(), 0);
    EXPECT_EQ(::access(arquivo.c_str(), F_OK), -1);

    // the 1000th line writes the buffer and empties it
    t.SetLinhasBuffer(1000);
    // Adds 999 lines, one short of the limit, so nothing may be on disk yet.
    for (int i = 1; i < 1000; ++i)
        t.Add("L" + std::to_string(i));
    EXPECT_EQ(::access(arquivo.c_str(), F_OK), -1);
    t.Add("L1000");
    EXPECT_EQ(t.Conteudo().Count(), 0);
    // Each line costs its text plus two bytes for CR LF: L1 to L9 take 4, L10 to L99 take 5, L100
    // to L999 take 6 and L1000 takes 7, in all 5893 bytes.
    EXPECT_EQ(ReadFileBytes(arquivo).size(), 9 * 4 + 90 * 5 + 900 * 6 + 7);
    // A negative size is stored as 0, which means no automatic write.
    t.SetLinhasBuffer(-3);
    EXPECT_EQ(t.LinhasBuffer(), 0);
}

// Check calls the handler only for a false condition, after putting the arguments into the %s
// places of the message. The list compared at the end also proves that the call made before the
// handler was set and the true condition left no trace.
TEST(TACBrTXTClass, ChecksReportThroughTheEvent) {
    TACBrTXTClass t;
    t.Check(false, "sem evento"); // no handler: nothing happens
    std::vector<std::string> erros;
    t.SetOnError([&](const std::string& m) { erros.push_back(m); });
    t.Check(true, "nunca");
    t.Check(false, "(E2) ESTOQUE: O CNPJ \"%s\" digitado é inválido!", std::string("123"));
    t.Check(false, "simples");
    EXPECT_EQ(erros, (std::vector<std::string>{"(E2) ESTOQUE: O CNPJ \"123\" digitado é inválido!", "simples"}));
}

// The line builder formats fields itself; it must give what the builder's general routines give.
TEST(TACBrTXTClass, LayoutFieldsMatchTheGeneralRoutines) {
    using namespace paf;
    // Raw values count ten-thousandths, so 49, 50 and 51 lie around half a cent, where rounding to
    // two decimals changes. The negative ones check the same on the other side of zero.
    for (int64_t raw : {0LL, 1LL, 49LL, 50LL, 51LL, 5000LL, 9999LL, 10125LL, 123456789LL, -1LL, -50LL, -10125LL}) {
        const Currency v = Currency::FromRaw(raw);
        for (int d = 0; d <= 5; ++d) {
            // The mask gets one zero per decimal, and the separator is then removed: raw 10125 is
            // 1.0125, which with two decimals is shown as 1,01 and compared as 101.
            std::string esperado = FormatCurr(d == 0 ? "0" : "0." + std::string(static_cast<size_t>(d), '0'), v);
            std::erase(esperado, FormatSettings.DecimalSeparator);
            EXPECT_EQ(TACBrTXTClass::DigitosImplicitos(v, d), esperado) << raw << " " << d;
        }
    }
    // With the widths 0, 4 and 12 these texts cover no width, filling, cutting, outer blanks and
    // letters of more than one byte.
    const std::string textos[] = {"", "ab", "  ação  ", "texto bem mais longo que o campo"};
    for (const char* delimitador : {"", "|"}) {
        for (bool trim : {false, true}) {
            TACBrTXTClass t;
            t.SetDelimitador(delimitador);
            t.SetTrimString(trim);
            for (const std::string& texto : textos) {
                for (int tamanho : {0, 4, 12}) {
                    for (bool marca : {false, true}) {
                        std::string l;
                        FormataCampo(l, t, X, tamanho, TValorCampo(texto), marca);
                        EXPECT_EQ(l, t.RFill(texto, tamanho, marca ? '?' : ' ')) << texto << tamanho;
                        // The string is emptied before it is used again, so each comparison sees
                        // one field alone.
                        l.clear();
                        FormataCampo(l, t, E, tamanho, TValorCampo(texto), marca);
                        EXPECT_EQ(l, t.LFill(texto, tamanho, false, marca ? '?' : ' ')) << texto << tamanho;
                    }
                    std::string l;
                    FormataCampo(l, t, N, tamanho, TValorCampo(texto), false);
                    EXPECT_EQ(l, t.LFill(texto, tamanho, false, '0'));
                    l.clear();
                    FormataCampo(l, t, I, tamanho, TValorCampo(int64_t{-5}), false);
                    EXPECT_EQ(l, t.LFill(int64_t{-5}, tamanho));
                }
            }
            // Day 0 is the empty date. 45292.99999999 is less than a millisecond before midnight
            // and 45322.999988 about one second before it, where rounding could carry into the
            // next day. 2958465.5 is noon on 31/12/9999.
            for (double dia : {0.0, 45292.0, 45292.5, 45292.99999999, 45322.999988, 2.25, 2958465.5}) {
                const std::pair<TFormato, const char*> datas[] = {
                    {D8, "yyyymmdd"}, {T6, "hhnnss"}, {DT14, "yyyymmddhhnnss"}};
                for (const auto& [formato, mascara] : datas) {
                    std::string l;
                    // The width passed is 8 for all three formats, yet the expected text comes
                    // from the mask alone, so the width must have no effect on dates.
                    FormataCampo(l, t, formato, 8, TValorCampo(TDateTime(dia)), false);
                    EXPECT_EQ(l, t.LFill(TDateTime(dia), mascara, true)) << dia << " " << mascara;
                }
            }
        }
    }
}

// The check digits decide: changing only the last digit makes a valid number fail. An empty CNPJ
// is accepted, while an empty IE is refused.
TEST(TACBrTXTClass, PlainRoutines) {
    EXPECT_TRUE(CNPJValido(""));
    EXPECT_TRUE(CNPJValido("11222333000181"));
    EXPECT_FALSE(CNPJValido("11222333000182"));
    EXPECT_TRUE(IEValida("251040852", "SC"));
    EXPECT_FALSE(IEValida("251040853", "SC"));
    EXPECT_FALSE(IEValida("", "SC"));
    EXPECT_EQ(EscolheCaracter(true, ' ', '?'), ' ');
    EXPECT_EQ(EscolheCaracter(false, ' ', '?'), '?');
    EXPECT_EQ(EscolheValor(false, Currency(1), Currency(2)), Currency(2));
}

// Checks that writes of several lines from two processes land whole in the shared file. The order
// of the two writers is left open; only whole lines and their number are compared.
TEST(TACBrTXTClass, TwoProcessesAppendingNeverInterleaveInsideALine) {
    TTempDirectory dir;
    const std::string arquivo = dir.Path() + "comum.txt";
    const int kLinhas = 2000;
    pid_t filhos[2];
    for (int p = 0; p < 2; ++p) {
        filhos[p] = fork();
        ASSERT_GE(filhos[p], 0);
        if (filhos[p] == 0) {
            TACBrTXTClass t;
            t.SetNomeArquivo(arquivo);
            // 2000 lines make 285 full buffers of 7 and leave 5 lines, which only the final
            // WriteBuffer puts on disk.
            t.SetLinhasBuffer(7);
            // Each writer repeats a single letter, so a line mixed from both would show up as a
            // third key in the count.
            const std::string linha = std::string(300, p == 0 ? 'a' : 'b');
            for (int i = 0; i < kLinhas; ++i)
                t.Add(linha);
            t.WriteBuffer();
            // Leaves the child at once, without the rest of the test and without the destructor of
            // its copy of the temporary directory, which the parent still needs.
            _exit(0);
        }
    }
    // Both children must have ended before the file is read, or the count could miss lines.
    for (pid_t f : filhos) {
        int status = 0;
        waitpid(f, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TStringList lido;
    lido.LoadFromFile(arquivo);
    std::map<std::string, int> contagem;
    for (const auto& l : lido)
        ++contagem[l];
    // Two keys mean that no line was broken or mixed; the two counts below show that none was lost
    // or written twice.
    EXPECT_EQ(contagem.size(), 2u);
    EXPECT_EQ(contagem[std::string(300, 'a')], kLinhas);
    EXPECT_EQ(contagem[std::string(300, 'b')], kLinhas);
}
