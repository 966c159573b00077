/*
 * Searches sales documents in KV_VEN by a set of optional criteria. ValidaCriterios checks the
 * criteria and returns the first problem found, and MontaPesquisa then builds the text and
 * parameters of qr_DinLocalizaNF from the same structure, leaving the opening to the caller. The
 * nature is chosen by name, so CodigoNatureza has to translate it into the code that MontaPesquisa
 * expects. Small lookups use a query of their own on the shared connection and leave the module's
 * datasets untouched.
 */
#include "sales/followup/KVDLCNOT.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

#include <cmath>

namespace {

// Text made only of blanks counts as not filled in.
bool Preenchido(const std::string& s) {
    return !Trim(s).empty();
}

// The parsed number is thrown away; only whether the trimmed text fits an int matters, so a figure
// beyond the int range is refused like letters are.
bool Inteiro(const std::string& s) {
    int n = 0;
    return TryStrToInt(Trim(s), n);
}

// The result: the document with its seller, customer and nature (all inner joins).
constexpr const char* kSelecao = R"(SELECT VEN.*, USU.APEUSU, CLI.NOMCLI, NAT.NATURE
  FROM KV_VEN VEN
 INNER JOIN KV_USU USU ON USU.FILUSU = VEN.FILVEN AND USU.CODUSU = VEN.CODVEN
 INNER JOIN KV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI
 INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
 WHERE 1 = 1)";

} // namespace

// Stops at the first problem, so the order of the tests decides which message the user sees. A
// criterion whose box is not checked is skipped whatever its fields hold.
TValidacaoNota ValidaCriterios(const TCriteriosNota& c) {
    auto aviso = [](const char* pTexto) { return TValidacaoNota{pTexto, false}; };
    if (c.Periodo) {
        if (c.DataInicial.Val == 0)
            return aviso("Selecione a data inicial do campo período!");
        // The time of day is cut off before comparing: a start of 45000.75 and an end of 45000.25
        // are the same day and pass. An end date of 0 skips the comparison.
        if (c.DataFinal.Val != 0 && std::floor(c.DataFinal.Val) < std::floor(c.DataInicial.Val))
            return aviso("Data inicial do campo período não pode ser maior que a final!");
    }
    if (c.Vendedor && c.CodVendedor.empty())
        return aviso("Selecione um vendedor.");
    const bool iniciaVazio = !Preenchido(c.TextoIniciaCom), contemVazio = !Preenchido(c.TextoContem);
    // With both boxes checked one filled text is enough, and MontaPesquisa leaves out the
    // condition of the blank one. With a single box checked its own text is required.
    if (c.AvulsoIniciaCom && c.AvulsoContem ? iniciaVazio && contemVazio
                                            : (c.AvulsoIniciaCom && iniciaVazio) || (c.AvulsoContem && contemVazio))
        return aviso("Informe o código do Título Avulso!");
    if (c.SerieSat) {
        if (!Preenchido(c.TextoSerieSat))
            return aviso("Informe a série do SAT.");
        // Tested after the blank check, so that an empty field gets the message about missing
        // input and not the one about digits.
        if (!Inteiro(c.TextoSerieSat))
            return aviso("Série do SAT deve conter apenas números.");
    }
    if (c.NumeroCfe) {
        if (!Preenchido(c.TextoNumeroCfe))
            return aviso("Informe o número do CF-e-SAT.");
        if (!Inteiro(c.TextoNumeroCfe))
            return aviso("Número do CF-e-SAT deve conter apenas números.");
    }
    if (c.Valor) {
        double inicial = 0, final = 0;
        // The tests run left to right and fill inicial and final on the way, so the comparison
        // below works on parsed numbers. Equal values pass and search for one exact amount.
        if (!Preenchido(c.ValorInicial) || !Preenchido(c.ValorFinal) || !TryStrToFloat(Trim(c.ValorInicial), inicial) ||
            !TryStrToFloat(Trim(c.ValorFinal), final))
            return aviso("Preencha corretamente os valores!");
        if (inicial > final)
            return aviso("O Valor inicial não pode ser maior que o final!");
    }
    if (c.Natureza && c.NomeNatureza.empty())
        return aviso("Selecione uma natureza.");
    // A negative index means that nothing is selected in the list.
    if (c.TipoEmissao && c.IndiceTipoEmissao < 0)
        return aviso("Selecione o tipo de emissão.");
    // Only the check boxes count here. A new criterion has to be added to this line too, or a
    // search using it alone is refused.
    const bool algum = c.Periodo || c.Documento || c.Natureza || c.Cliente || c.Vendedor || c.Valor || c.TipoEmissao ||
                       c.AvulsoIniciaCom || c.AvulsoContem || c.CartaCorrecao || c.SerieSat || c.NumeroCfe;
    if (!algum)
        return aviso("É necessário pelo menos um filtro para a pesquisa.");
    TValidacaoNota v;
    // Branch, series and ECF without a number can match every document of that ECF. The search is
    // still allowed; the flag only tells the caller that it may take long.
    v.Demorada =
        c.Documento && Preenchido(c.FilDoc) && Preenchido(c.SerDoc) && Preenchido(c.EcfDoc) && !Preenchido(c.NumDoc);
    return v;
}

// Without pConexao the connection of dmGeral is taken at once and kept as a reference, so dmGeral
// must be usable when the module is built and its connection must outlive it.
TdmLocalizaNF::TdmLocalizaNF(TDbConnection* pConexao)
    : qr_DinLocalizaNF(pConexao ? pConexao : &dmGeral().Db), qr_Parceiro(pConexao ? pConexao : &dmGeral().Db),
      conexao_(pConexao ? *pConexao : dmGeral().Db) {
    qr_DinLocalizaNF.Name = "qr_DinLocalizaNF";
    qr_Parceiro.Name = "qr_Parceiro";
    qr_Var.Name = "qr_Var";
    qr_Parceiro.SQL().SetText("SELECT DISTINCT FILCLI, CODCLI, NOMCLI, ULTNOM FROM KV_CLI"
                              " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    // Two amounts held in a dataset of their own, without a statement; AbreValores creates their
    // row.
    qr_Var.AddField("VALOR1", ftFloat);
    qr_Var.AddField("VALOR2", ftFloat);
}

TdmLocalizaNF::TContagem TdmLocalizaNF::ContaDocumentos(const std::string& pFilial, const std::string& pSerie,
                                                        const std::string& pEcf, const std::string& pNumero) {
    // With any of the four key parts blank, the default count is returned and the database is not
    // asked.
    TContagem r;
    if (!Preenchido(pFilial) || !Preenchido(pSerie) || !Preenchido(pEcf) || !Preenchido(pNumero))
        return r;
    TDbQuery q(&conexao_);
    // An aggregate without GROUP BY always returns exactly one row, so the fields can be read
    // without testing for the end: with no match QTD is 0 and the minimum is null.
    q.SQL().SetText("SELECT MIN(CNT_RO) AS CNT_RO, COUNT(*) AS QTD FROM KV_VEN"
                    " WHERE CODFIL = :CODFIL AND CODSER = :CODSER AND NUMECF = :NUMECF AND NUMNOT = :NUMNOT");
    q.ParamByName("CODFIL").SetAsString(pFilial);
    q.ParamByName("CODSER").SetAsString(pSerie);
    q.ParamByName("NUMECF").SetAsString(pEcf);
    q.ParamByName("NUMNOT").SetAsString(pNumero);
    q.Open();
    r.Quantidade = q.FieldByName("QTD").AsInteger();
    r.MenorCro = q.FieldByName("CNT_RO").AsInteger();
    return r;
}

std::string TdmLocalizaNF::CodigoNatureza(const std::string& pNatureza) {
    TDbQuery q(&conexao_);
    q.SQL().SetText(vendalo::IdentificadorBanco("SELECT CODTAB FROM TD_NAT WHERE NATURE = :NATURE"));
    q.ParamByName("NATURE").SetAsString(pNatureza);
    q.Open();
    // An unknown nature gives an empty string, and MontaPesquisa tests for it when it binds
    // CODNAT.
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

std::vector<std::string> TdmLocalizaNF::Naturezas() {
    TDbQuery q(&conexao_);
    q.SQL().SetText("SELECT NATURE FROM TD_NAT WHERE NATURE IS NOT NULL ORDER BY NATURE");
    q.Open();
    std::vector<std::string> nomes;
    for (; !q.Eof(); q.Next())
        nomes.push_back(q.Fields(0).AsString());
    return nomes;
}

// Each condition goes in only when its criterion is checked and, for most, filled in, so parts of
// a document key can be searched alone: branch and series without a number give two conditions.
void TdmLocalizaNF::MontaPesquisa(const TCriteriosNota& c, const std::string& pCodNat) {
    qr_DinLocalizaNF.Close();
    TSqlAdd sql(&qr_DinLocalizaNF.Query(), false);
    sql.ClearSQL();
    // This text ends in WHERE 1 = 1, so each later condition can start with AND whether or not it
    // is the first.
    sql.Add(kSelecao);
    const bool filial = c.Documento && Preenchido(c.FilDoc), serie = c.Documento && Preenchido(c.SerDoc);
    const bool ecf = c.Documento && Preenchido(c.EcfDoc), numero = c.Documento && Preenchido(c.NumDoc);
    // The customer key has two parts, and with only one of them filled the condition is left out.
    const bool cliente = c.Cliente && Preenchido(c.FilCli) && Preenchido(c.CodCli);
    const bool vendedor = c.Vendedor && !c.CodVendedor.empty();
    const bool inicia = c.AvulsoIniciaCom && Preenchido(c.TextoIniciaCom);
    const bool contem = c.AvulsoContem && Preenchido(c.TextoContem);
    const bool serieSat = c.SerieSat && Preenchido(c.TextoSerieSat);
    const bool numeroCfe = c.NumeroCfe && Preenchido(c.TextoNumeroCfe);
    sql.Add("   AND VEN.CODFIL = :CODFIL", filial);
    sql.Add("   AND VEN.CODSER = :CODSER", serie);
    sql.Add("   AND VEN.NUMECF = :NUMECF", ecf);
    sql.Add("   AND VEN.NUMNOT = :NUMNOT", numero);
    sql.Add("   AND VEN.DATHOR BETWEEN :DATINI AND :DATFIM", c.Periodo);
    // The text is picked even when the criterion is off; the second argument decides whether it is
    // added. Index 1 asks for FLGEXT 'T', another valid index for 'F'.
    sql.Add(c.IndiceTipoEmissao == 1 ? "   AND VEN.FLGEXT = 'T'" : "   AND VEN.FLGEXT = 'F'",
            c.TipoEmissao && c.IndiceTipoEmissao >= 0);
    sql.Add("   AND VEN.CODNAT = :CODNAT", c.Natureza);
    sql.Add("   AND VEN.FILVEN = :FILVEN AND VEN.CODVEN = :CODVEN", vendedor);
    sql.Add("   AND VEN.FILCLI = :FILCLI AND VEN.CODCLI = :CODCLI", cliente);
    sql.Add("   AND VEN.VLRLIQ BETWEEN :VALOR1 AND :VALOR2", c.Valor);
    sql.Add("   AND VEN.CODAVU LIKE :CODAVU_INI", inicia);
    sql.Add("   AND VEN.CODAVU LIKE :CODAVU_CON", contem);
    // EXISTS keeps one row per document even when KV_CEE has several for it, which a join would
    // multiply.
    sql.Add("   AND VEN.FLGNFE = '1' AND EXISTS (SELECT 1 FROM KV_CEE CEE"
            " WHERE CEE.FILVEN = VEN.CODFIL AND CEE.SEQVEN = VEN.SEQUEN)",
            c.CartaCorrecao);
    sql.Add("   AND VEN.SATSER = :SATSER", serieSat);
    sql.Add("   AND VEN.SATCFE = :SATCFE", numeroCfe);
    // Added once when either SAT criterion is in use, so a SAT number is compared only on
    // documents of that model.
    sql.Add("   AND VEN.MODNOT = '59'", serieSat || numeroCfe);
    // The ordering closes the statement, so new conditions belong above this line.
    sql.Add(c.OrdemDocumento ? " ORDER BY VEN.CODFIL, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT"
                             : " ORDER BY VEN.DATHOR DESC");

    sql.SetParam("CODFIL", c.FilDoc);
    sql.SetParam("CODSER", c.SerDoc);
    sql.SetParam("NUMECF", c.EcfDoc);
    sql.SetParam("NUMNOT", c.NumDoc);
    // The dates are touched only when the period is checked, as their parameters exist only then.
    if (c.Periodo) {
        sql.SetParam("DATINI", RecodeTime(c.DataInicial, 0, 0, 0, 0));
        // the system's end of day, so that a document of the last second is kept
        sql.SetParam("DATFIM", RecodeTime(c.DataFinal, 23, 59, 59, 999));
    }
    // The code arrives as text and is bound as a number; the third argument reports that no code
    // was found.
    if (c.Natureza)
        sql.SetParam("CODNAT", StrToIntDef(pCodNat, 0), pCodNat.empty());
    // CodVendedor joins branch and seller in fixed widths of three: "001045" is split into "001"
    // and "045".
    sql.SetParam("FILVEN", Copy(c.CodVendedor, 1, 3));
    sql.SetParam("CODVEN", Copy(c.CodVendedor, 4, 3));
    sql.SetParam("FILCLI", c.FilCli);
    sql.SetParam("CODCLI", c.CodCli);
    if (c.Valor) {
        // The texts are parsed again with the trimming ValidaCriterios used, so after a passed
        // validation the fallback 0 does not come into play.
        sql.SetParam("VALOR1", StrToFloatDef(Trim(c.ValorInicial), 0));
        sql.SetParam("VALOR2", StrToFloatDef(Trim(c.ValorFinal), 0));
    }
    // The typed text is put in upper case before the comparison with CODAVU: "ab" becomes "AB%"
    // here and "%AB%" for the contains search. If both are active, a row must satisfy both
    // patterns.
    sql.SetParam("CODAVU_INI", UpperCase(Trim(c.TextoIniciaCom)) + "%");
    sql.SetParam("CODAVU_CON", "%" + UpperCase(Trim(c.TextoContem)) + "%");
    // the SAT columns hold the numbers as text
    sql.SetParam("SATSER", IntToStr(StrToIntDef(Trim(c.TextoSerieSat), 0)));
    // Going through a number drops leading zeros, so "000123" is searched as "123".
    sql.SetParam("SATCFE", IntToStr(StrToIntDef(Trim(c.TextoNumeroCfe), 0)));
}

// Both values are bound unchanged, so they must be in the form KV_CLI stores.
void TdmLocalizaNF::AbreParceiro(const std::string& pFilCli, const std::string& pCodCli) {
    qr_Parceiro.Close();
    qr_Parceiro.ParamByName("FILCLI").SetAsString(pFilCli);
    qr_Parceiro.ParamByName("CODCLI").SetAsString(pCodCli);
    qr_Parceiro.Open();
}

// Leaves one posted row with both amounts at 0, ready for editing. The row must be appended before
// its fields are set.
void TdmLocalizaNF::AbreValores() {
    qr_Var.Close();
    qr_Var.Open();
    qr_Var.Append();
    qr_Var.FieldByName("VALOR1").SetAsFloat(0);
    qr_Var.FieldByName("VALOR2").SetAsFloat(0);
    qr_Var.Post();
}

// The name must equal the one used in dmLocalizaNF, which finds the module by it.
void RegistraModuloLocalizaNF() {
    GaranteModulo<TModuloDados<TdmLocalizaNF>>("TdmLocalizaNF");
}

TdmLocalizaNF& dmLocalizaNF() {
    return ModuloDados<TdmLocalizaNF>("TdmLocalizaNF");
}
