/*
 * Turns dictionary rows into SELECT texts and into labels, formats and panel lines for datasets.
 * For a history, SQLHistorico chooses extra columns, exclusions and joins by record kind,
 * MontaSQLLayout merges them with the dictionary's columns, and AtualizaSQLQuery puts the text
 * into the query and opens it. The format and panel functions work on the fields a dataset already
 * has, so they come after its fields exist. No state is kept between calls: each dictionary read
 * uses its own query on the given connection.
 */
#include "sales/foundation/KVULayout.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TRecordView.h"
#include "sales/foundation/FuncoesGerais.h"

#include <map>
#include <utility>

namespace {

const std::string QuebraLinha = "\r\n";
// The seven blanks put each further column under the first one, which follows "select ".
const std::string SeparadorItens = "," + std::string(" ") + QuebraLinha + "       ";

// An expression with a parenthesis is taken as complete: with alias PED, "NUMPED" becomes
// "PED.NUMPED" while "NVL(X,0)" stays as it is.
std::string ComApelido(const std::string& pApelido, const std::string& pExpressao) {
    return pExpressao.find('(') == std::string::npos ? pApelido + "." + pExpressao : pExpressao;
}

void AdicionaItem(std::string& pItens, const std::string& pItem) {
    if (!pItens.empty())
        pItens += SeparadorItens;
    pItens += pItem;
}

} // namespace

std::string MontaSQLLayout(TDbConnection& pConexao, const std::string& pFamilia, const std::string& pCodigo,
                           const TStringList& pCamposExtras, const std::string& pExcluidos,
                           const std::string& pCondicao, const std::string& pJuncoes) {
    // Only the dictionary lookup uses the "D" code; the table alias and the KV_DOM filter below
    // keep pCodigo.
    const std::string codigo = UpperCase(Trim(pFamilia)) == "TD" ? "D" + pCodigo : pCodigo;
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT LAY.NOMUSU, LAY.NOMCPO, LAY.EXPRES, LAY.TIPFIL, LAY.TIPCPO, LAY.OUJOIN, LAY.NUMDOM,");
    q.SQL().Add("       LAY.ARQLIS, LAY.CODLIS, LAY.DESLIS, LIS.PATH, PRI.PATH AS PATHPRI");
    q.SQL().Add("  FROM KV_LAY LAY");
    q.SQL().Add("  LEFT OUTER JOIN KV_ARQ LIS ON LIS.CODTAB = LAY.ARQLIS");
    q.SQL().Add("  LEFT OUTER JOIN KV_ARQ PRI ON PRI.CODTAB = LAY.CODTAB");
    q.SQL().Add(" WHERE LAY.CODTAB = :CODTAB");
    q.SQL().Add("   AND LAY.NOMUSU > ' '");
    q.SQL().Add(" ORDER BY LAY.CODGRU, LAY.SEQUEN");
    q.ParamByName("CODTAB").SetAsString(codigo);
    try {
        q.Open();
    } catch (const std::exception&) {
        throw EAbort("Operation aborted");
    }

    // PATHPRI hangs on CODTAB alone, which the filter fixes, so it is read once before the loop.
    std::string from = "  From " + q.FieldByName("PATHPRI").AsString() + " " + pCodigo + " ";
    if (!pJuncoes.empty())
        from += QuebraLinha + pJuncoes;
    std::string itens;
    int listas = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string campo = q.FieldByName("NOMCPO").AsString();
        const std::string expressao = q.FieldByName("EXPRES").AsString();
        // The added hyphens make only whole names match: "CODCOR-CODTAM" excludes CODTAM but not
        // TAM. Rows with a colon are left out too, since a colon in the query text marks a
        // parameter.
        if (Pos("-" + campo + "-", "-" + pExcluidos + "-") > 0 || Pos(":", campo) > 0 || Pos(":", expressao) > 0)
            continue;
        const std::string tipo = q.FieldByName("TIPFIL").AsString();
        std::string item;
        if (tipo == "V") {
            // A numbered alias per list column (PED1, PED2) lets the same list table be joined
            // more than once.
            const std::string apelido = pCodigo + IntToStr(++listas);
            const std::string arquivo = q.FieldByName("ARQLIS").AsString() + ".";
            std::string ligacao = q.FieldByName("CODLIS").AsString();
            // Must be decided before the next statement removes the "(+)" mark. With list table
            // CLI, "PED.CODCLI = CLI.CODCLI(+)" becomes a left outer join on "PED.CODCLI =
            // PED1.CODCLI".
            const bool externa = Pos("(+)", ligacao) > 0 || q.FieldByName("OUJOIN").AsString() == "T";
            ligacao = SubstituiTexto(SubstituiTexto(ligacao, arquivo, apelido + ".", true), "(+)", "", false);
            from += QuebraLinha + (externa ? "  LEFT OUTER " : "       INNER ") + "JOIN " +
                    q.FieldByName("PATH").AsString() + " " + apelido + " ON " + ligacao;
            item = SubstituiTexto(q.FieldByName("DESLIS").AsString(), arquivo, apelido + ".", true);
        } else if (tipo == "D") {
            // A bare column needs the main alias, because inside the subquery an unqualified name
            // could be resolved against KV_DOM instead.
            std::string valor = expressao == campo ? pCodigo + "." + campo : expressao;
            std::string coluna = "CODINT";
            if (q.FieldByName("TIPCPO").AsString() != "S") {
                coluna = "CODCHR";
                valor = "Trim( " + valor + ")";
            }
            // The column name doubles as the alias of KV_DOM, so TIPPED of PED reads TIPPED.DESDOM
            // where TIPPED.CODARQ is 'PED' and TIPPED.NOMCPO is 'TIPPED'. NUMDOM limits the length
            // of the description.
            const std::string& n = campo;
            item = "substr(( SELECT " + n + ".DESDOM FROM KV_DOM " + n + " WHERE " + n + ".CODARQ = " + "'" + pCodigo +
                   "'" + "  and  " + n + ".NOMCPO = " + "'" + n + "'" + "  and  " + n + "." + coluna + " = " + valor +
                   "       ),1," + q.FieldByName("NUMDOM").AsString() + ")";
        } else {
            item = ComApelido(pCodigo, expressao);
        }
        // A double quote in the users' name stays inside the column alias.
        AdicionaItem(itens, item + " as \"" +
                                StringReplace(q.FieldByName("NOMUSU").AsString(), "\"", "\"\"", rfReplaceAll) + "\"");
    }
    // Extras go in as written, so they must bring their own table and column aliases.
    for (const std::string& extra : pCamposExtras)
        AdicionaItem(itens, extra);

    std::string sql = "select " + itens + QuebraLinha + from + QuebraLinha;
    // The condition ends the statement, which lets a caller append an ORDER BY to it, as
    // SQLHistorico does for REC.
    if (!pCondicao.empty())
        sql += "where " + pCondicao;
    return sql;
}

std::string SQLHistorico(TDbConnection& pConexao, const std::string& pFamilia, const std::string& pTipo,
                         const std::string& pCondicao) {
    const std::string tipo = UpperCase(Trim(pTipo));
    // The parentheses keep an OR in the caller's condition together. The ordering is added only to
    // an existing condition, because without one no "where" is written and the text is dropped.
    std::string condicao = pCondicao.empty() ? std::string() : "(" + pCondicao + ")";
    if (tipo == "REC" && !condicao.empty())
        condicao += " ORDER BY REC.NUMPAR, REC.SUBPAR, REC.DATVEN";

    TStringList extras;
    std::string excluidos;
    std::string juncoes;
    // Puts line breaks only between joins; MontaSQLLayout adds the one before the first.
    auto junta = [&](const std::string& j) { juncoes += (juncoes.empty() ? "" : QuebraLinha) + j; };
    if (tipo == "PAG") {
        // the payment documents; KV_DOP of this schema is the table of operating-expense rates
        junta("  LEFT OUTER JOIN TV_DOP DOP ON PAG.FILDOP = DOP.CODFIL AND PAG.SEQDOP = DOP.SEQUEN");
        extras.Add("DOP.DATPGT as \"Data do Documento\"");
    } else if (tipo == "IOR" || tipo == "IVE" || tipo == "IPE" || tipo == "ICO") {
        excluidos = "CODCOR-CODTAM-CODFIL";
        // The record kind is also the main table's alias in MontaSQLLayout, so the joins can name
        // its columns through it.
        const std::string& t = tipo;
        junta("       INNER JOIN TV_IPR IPR ON IPR.FILMAT = " + t + ".FILMAT AND IPR.CODMAT = " + t +
              ".CODMAT AND IPR.CODCOR = " + t + ".CODCOR AND IPR.CODTAM = " + t + ".CODTAM");
        extras.Add("IPR.REFPRO as \"Referencia\"");
        extras.Add("IPR.DESMAT as \"Descricao\"");
        extras.Add("IPR.ESPMAT as \"Especificacao\"");
        extras.Add("IPR.ITEDIV as \"Divisao\"");
        extras.Add("IPR.ITESUB as \"Subdivisao\"");
        if (tipo == "ICO") {
            junta("       INNER JOIN TV_CMP COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN");
            // An outer join, so purchase items without an order item stay in the result, with a
            // null "Item do Pedido". For branch 001, order "   42" and item 3 the column shows
            // "001/00042-3".
            junta("  LEFT OUTER JOIN KV_IPE IPE ON ICO.CODFIL = IPE.FILICO AND ICO.SEQUEN = IPE.SEQICO AND "
                  "ICO.NUMITE = IPE.NUMICO");
            extras.Add("CASE WHEN IPE.NUMPED IS NULL THEN NULL ELSE SUBSTR(IPE.CODFIL || '/' || "
                       "REPLACE(IPE.NUMPED, ' ', '0') || '-' || IPE.NUMITE, 1, 18) END as \"Item do Pedido\"");
        } else if (tipo == "IPE") {
            junta("  LEFT OUTER JOIN KV_ICO ICO ON ICO.CODFIL = IPE.FILICO AND ICO.SEQUEN = IPE.SEQICO AND "
                  "ICO.NUMITE = IPE.NUMICO");
            // Has to follow the ICO join, whose columns it uses. Both are outer joins, so order
            // items not yet tied to a purchase remain, with a null "Documento".
            junta("  LEFT OUTER JOIN TV_CMP COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN");
            extras.Add("CASE WHEN COM.CODSER IS NULL THEN NULL ELSE SUBSTR(COM.CODSER || '/' || LTRIM(COM.SUBSER) || "
                       "'-' || LTRIM(COM.NUMNOT), 1, 18) END as \"Documento\"");
        } else if (tipo == "IVE") {
            // No extra column comes from VEN; the join makes its columns available to the
            // condition.
            junta("       INNER JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN");
            extras.Add("getorigem(IVE.CODFIL,IVE.NUMORI,IVE.ITEORI) as \"Origem\"");
        }
    } else if (tipo == "REC") {
        junta("       INNER JOIN KV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN");
        // Reaches the plan through the sale, so the VEN join must stand first. As both are inner
        // joins, a row without a sale or plan is left out.
        junta("       INNER JOIN KV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT");
        extras.Add("PLA.DESPGT as \"Plano\"");
    }
    return MontaSQLLayout(pConexao, pFamilia, tipo, extras, excluidos, condicao, juncoes);
}

void MontaSQLHistorico(TDbConnection& pConexao, const std::string& pFamilia, TDbDataSet& pQuery,
                       const std::string& pTipo, const std::string& pCondicao) {
    AtualizaSQLQuery(pQuery, SQLHistorico(pConexao, pFamilia, pTipo, pCondicao));
}

void AtualizaSQLQuery(TDbDataSet& pQuery, const std::string& pSQL) {
    const std::string atual = pQuery.SQL().Text();
    // The text list may give the text back with a final line break, so both forms count as
    // unchanged. An open query with the same text is left alone and is not read again.
    if (atual != pSQL && atual != pSQL + "\r\n") {
        pQuery.Close();
        pQuery.SQL().SetText(pSQL);
    }
    if (!pQuery.Active())
        pQuery.Open();
}

void AplicaLayoutCampos(TDbConnection& pConexao, TDataSet& pQuery, const std::string& pCodigo,
                        const std::string& pColuna) {
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT NOMUSU, TAMCPO, NUMDEC, NOMCPO FROM KV_LAY");
    q.SQL().Add(" WHERE CODTAB = :CODTAB AND NOMUSU > ' ' AND TIPCPO = 'F'");
    q.ParamByName("CODTAB").SetAsString(Trim(pCodigo));
    q.Open();
    // pColuna must be one of the selected columns. "NOMUSU" suits queries from MontaSQLLayout,
    // whose columns carry the users' names; dictionary rows without a matching field are skipped.
    for (q.First(); !q.Eof(); q.Next())
        if (TField* campo = pQuery.FindField(q.FieldByName(UpperCase(pColuna)).AsString()))
            DefineFormatoCampo(*campo, q.FieldByName("TAMCPO").AsInteger(), q.FieldByName("NUMDEC").AsInteger(), true,
                               0);
}

void AplicaLayoutCamposUni(TDbConnection& pConexao, TDataSet& pQuery, const std::string& pCodigo,
                           const std::string& pColuna) {
    AplicaLayoutCampos(pConexao, pQuery, pCodigo, pColuna);
}

TLayoutPainel LayoutPainelRegistro(TDbConnection& pConexao, const std::string& pCodigo, TDataSet& pQuery,
                                   const std::string& pExcluidos) {
    struct TLinhaLay {
        std::string NomUsu, TipCpo, TipFil, DesCpo;
    };
    // Keyed by table code and column in upper case, so the single read serves every field; a later
    // row with the same key replaces the earlier one.
    std::map<std::pair<std::string, std::string>, TLinhaLay> dicionario;
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT CODTAB, NOMCPO, NOMUSU, TIPCPO, TIPFIL, DESCPO FROM TP_LAY");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        dicionario[{UpperCase(q.FieldByName("CODTAB").AsString()), UpperCase(q.FieldByName("NOMCPO").AsString())}] = {
            q.FieldByName("NOMUSU").AsString(), q.FieldByName("TIPCPO").AsString(), q.FieldByName("TIPFIL").AsString(),
            q.FieldByName("DESCPO").AsString()};

    TLayoutPainel painel;
    const std::string codigo = UpperCase(pCodigo);
    for (int i = 0; i < pQuery.FieldCount(); ++i) {
        TField& campo = pQuery.Fields(i);
        const std::string nome = UpperCase(campo.FieldName());
        // The names in pExcluidos must be in upper case and the last one needs its comma too:
        // "CODFIL,NUMPED" leaves NUMPED in the panel. Fields with ATU_EM in their name are skipped
        // as well.
        if (Pos(nome + ",", pExcluidos) > 0 || Pos("ATU_EM", nome) > 0)
            continue;
        const auto achado = dicionario.find({codigo, nome});
        std::string titulo;
        // An entry with a blank NOMUSU counts as none for the titles, and the field name then
        // serves as both label and line title. Otherwise the label is NOMUSU and the line title
        // DESCPO.
        if (achado != dicionario.end() && !Trim(achado->second.NomUsu).empty()) {
            campo.SetDisplayLabel(achado->second.NomUsu);
            titulo = achado->second.DesCpo;
        } else {
            campo.SetDisplayLabel(campo.FieldName());
            titulo = campo.DisplayLabel();
        }
        // Four parts separated by tabs: field name, display width, title and "F".
        painel.Linhas.Add(campo.FieldName() + "\t" + IntToStr(campo.DisplayWidth()) + "\t" + titulo + "\tF");
        if (achado != dicionario.end() && achado->second.TipCpo == "Y" && achado->second.TipFil == "L")
            painel.TiposControle.Add(campo.FieldName() + ";" + "CheckBox;T;F");
    }
    return painel;
}

void ConfiguraPainelRegistro(TDbConnection& pConexao, const std::string& pCodigo, TRecordViewPanel& pPainel,
                             TDataSet& pQuery, const std::string& pExcluidos) {
    // Built before the panel is touched, so a failing dictionary read leaves the old lines in
    // place. It also changes the display labels of pQuery's fields.
    const TLayoutPainel layout = LayoutPainelRegistro(pConexao, pCodigo, pQuery, pExcluidos);
    pPainel.Selected().Clear();
    pPainel.Selected().AddStrings(layout.Linhas);
    pPainel.SetDataSet(&pQuery);
    pPainel.Rebuild();
    pPainel.setVisible(layout.Linhas.Count() > 0);
}

bool CampoObrigatorio(TDbConnection& pConexao, const std::string& pCodigo, const std::string& pCampo) {
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT PODNUL FROM TP_LAY WHERE UPPER(CODTAB) = :CODTAB AND UPPER(NOMCPO) = :NOMCPO");
    q.ParamByName("CODTAB").SetAsString(UpperCase(pCodigo));
    q.ParamByName("NOMCPO").SetAsString(UpperCase(pCampo));
    q.Open();
    // A column missing from TP_LAY, or with an empty PODNUL, counts as not mandatory.
    return !q.IsEmpty() && UpperCase(q.FieldByName("PODNUL").AsString()) == "F";
}
