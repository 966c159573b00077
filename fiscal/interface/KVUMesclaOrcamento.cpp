/*
 * Merges chosen items of several budgets into one new budget and answers its number or a failure
 * text. MesclarOrc calls Mescla, which connects, reads the item list, lets the database compute
 * the totals, checks the first source and fetches the next number. Then one transaction copies the
 * header, advances the counter, adds salesmen and items, and cancels the sources where the kind
 * asks for it. The first budget in the file supplies the header, the branch, the kind and the
 * counter. Steps share the library connection, which MesclarOrc closes at the end.
 */
#include "fiscal/interface/KVUMesclaOrcamento.h"

#include "fiscal/interface/KVUConexaoFiscora.h"
#include "fiscal/interface/KVUPassoExportacao.h"
#include "fiscal/middleware/KVULeituraArquivo.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/log/KVUKorvelLog.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

const std::string Prefixo = "ERRO [MesclarOrc] ";

// The columns of the new header, in this order; the tail exists from database version 151 on.
constexpr std::string_view ColunasOrc[] = {
    "CODFIL", "TIPPED", "NUMPED", "FILCLI", "CODCLI", "PED_EM", "DATENT", "FLGEST", "NUMECF", "CUPFIS",
    "ATU_EM", "DATVAL", "VLRTOT", "NUMBLO", "MARCAS", "VLRSEG", "VLRFRE", "PESBRU", "PESLIQ", "ESPECI",
    "NUMNOT", "NUMLOT", "LOJORI", "NUMORI", "CODPGT", "SINALP", "FILPGT", "SINAL",  "VLRPAR", "TIPENT",
    "QTDPAR", "VLRDES", "DATPRI", "DATSEG", "NATURE", "CODFIN", "FILPRE", "CODPRE", "LABORI", "NUMLOR",
    "FILVEN", "CODVEN", "FILUSU", "CODUSU", "OBSERV", "OBSORC", "NUMAUT", "NUMRES", "TIPOBS", "RESERV",
    "SIGNAT", "FILENT", "NUMENT", "NUMFAT", "NUMCOB", "FILFAT", "FILCOB", "NUMSER", "FILALC", "ABATIM",
    "APROVA", "CHVAPR", "APRCLI", "CODVPE", "MSGVPE", "PLACAS", "QTD_KM", "SEPARA", "FILGUI", "CODGUI",
    "TELEVE", "CODSER", "DOCNFP", "PREDAV", "NOMCLI", "DDDCLI", "TELCLI", "VLRADI", "COMAND", "CODCTR"};
// Included only when the database version is above 150. PESBRU_ENT is bound by the header insert,
// so its parameter exists in the statement only together with this tail.
constexpr std::string_view ColunasOrc150[] = {"CODVEI", "CODFRE", "PESBRU_ENT"};

// The columns of the new items, in this order; the tail exists from database version 151 on.
constexpr std::string_view ColunasIor[] = {
    "CODFIL", "TIPPED", "NUMPED", "NUMITE", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "FLGEST", "ATU_EM", "QTDITE",
    "VLRITE", "FILFOR", "CODFOR", "QTDENT", "PREUNI", "ENTREG", "RESULT", "VLRENT", "NUMFOR", "VLRCUS", "VLRPGT",
    "MONTAR", "PHOMAR", "PHOTIP", "PHOISO", "PHOOUT", "FILRES", "SEQIVE", "NUMIVE", "FILIVE", "FILPAR", "CODPAR",
    "TIPPAR", "FILUSU", "CODUSU", "PROMOC", "ORDITE", "APLICA", "REPETE", "PERIOD", "DIADUR", "CODMUL", "CODAMB",
    "FILDOU", "SEQDOU", "FILEQP", "SEQEQP", "FILORI", "TIPORI", "NUMORI", "ITEORI", "TIPPGT", "FILRCT", "SEQRCT",
    "QTDPRE", "PERIPI", "TIPENT", "FILEND", "NUMEND", "FLGENC", "QTDORI", "CONCLU"};
constexpr std::string_view ColunasIor150[] = {"FILLOT", "SEQLOT", "ISEICM", "SUBFRE", "VLRFRE"};

// Valor is SQL text for the select list, not data: ":NUMPED" becomes a parameter the caller must
// bind, while "ORI.CODFIL" reads a column of the source row.
struct TValorColuna {
    std::string_view Coluna;
    std::string_view Valor;
};

// What the new rows take in place of the source's value; every other column is copied.
constexpr TValorColuna ValoresOrc[] = {{"NUMPED", ":NUMPED"}, {"PED_EM", ":PED_EM"},        {"ATU_EM", ":ATU_EM"},
                                       {"VLRTOT", ":VLRTOT"}, {"SINAL", ":SINAL"},          {"VLRPAR", ":VLRPAR"},
                                       {"VLRDES", ":VLRDES"}, {"PESBRU_ENT", ":PESBRU_ENT"}};
// The four origin columns take the source row's own key, so a copied item points at the item it
// was copied from, even when that item carried an origin of its own.
constexpr TValorColuna ValoresIor[] = {{"CODFIL", ":CODFIL"},    {"TIPPED", ":TIPPED"},    {"NUMPED", ":NUMPED"},
                                       {"NUMITE", ":NUMITE"},    {"ORDITE", ":ORDITE"},    {"ATU_EM", ":ATU_EM"},
                                       {"FILORI", "ORI.CODFIL"}, {"TIPORI", "ORI.TIPPED"}, {"NUMORI", "ORI.NUMPED"},
                                       {"ITEORI", "ORI.NUMITE"}};

// "INSERT INTO pTabela (columns) SELECT values FROM pTabela ORI": the copy of one source row.
template <std::size_t N, std::size_t M, std::size_t K>
std::string CopiaLinha(std::string_view pTabela, const std::string_view (&pColunas)[N],
                       const std::string_view (&pCauda)[M], bool pComCauda, const TValorColuna (&pValores)[K]) {
    // Each column and its value are appended in the same call, which keeps the two lists aligned.
    // With the columns CODFIL and NUMPED and a replacement for NUMPED, the result is "(CODFIL,
    // NUMPED) SELECT ORI.CODFIL, :NUMPED".
    std::string colunas, valores;
    auto adiciona = [&](std::string_view c) {
        if (!colunas.empty()) {
            colunas += ", ";
            valores += ", ";
        }
        colunas += c;
        const auto v = std::find_if(std::begin(pValores), std::end(pValores),
                                    [&](const TValorColuna& x) { return x.Coluna == c; });
        valores += v != std::end(pValores) ? std::string(v->Valor) : "ORI." + std::string(c);
    };
    for (std::string_view c : pColunas)
        adiciona(c);
    if (pComCauda)
        for (std::string_view c : pCauda)
            adiciona(c);
    // The text ends without a WHERE clause. The caller has to append one that names a single ORI
    // row, or the statement would copy the whole table.
    return "INSERT INTO " + std::string(pTabela) + " (" + colunas + ")\n SELECT " + valores + "\n   FROM " +
           std::string(pTabela) + " ORI\n";
}

void Marco(const std::string& pTexto) {
    RegistraLog("MesclarOrc - " + pTexto, nlDepurar);
}

// Indice("IFIL", 2) gives "IFIL2". The SQL builders and the binding loops both use it, so a prefix
// changed on one side must be changed on the other.
std::string Indice(const char* pNome, std::size_t i) {
    return std::string(pNome) + std::to_string(i);
}

// "(:IFIL0, :ITIP0, :INUM0, :IITE0), ..." for the chosen items.
std::string GruposItens(std::size_t pQuantidade) {
    // A count of 0 gives an empty text and would leave "IN ()", which is not valid SQL;
    // CalculaTotais refuses an empty list before the other users of this function run.
    std::string s;
    for (std::size_t i = 0; i < pQuantidade; ++i)
        s += (i ? ", (:" : "(:") + Indice("IFIL", i) + ", :" + Indice("ITIP", i) + ", :" + Indice("INUM", i) +
             ", :" + Indice("IITE", i) + ")";
    return s;
}

// Binds the parameters that GruposItens names, so the statement must have been built with the size
// of this same list.
void AtribuiItens(TDbQuery& q, const std::vector<TItemEscolhido>& pItens) {
    for (std::size_t i = 0; i < pItens.size(); ++i) {
        q.ParamByName(Indice("IFIL", i)).SetAsString(pItens[i].Origem.Filial);
        q.ParamByName(Indice("ITIP", i)).SetAsString(pItens[i].Origem.Tipo);
        q.ParamByName(Indice("INUM", i)).SetAsString(pItens[i].Origem.Numero);
        q.ParamByName(Indice("IITE", i)).SetAsInteger(pItens[i].Item);
    }
}

// The prefix separates two keys in one statement: "ORI" binds :ORICODFIL, :ORITIPPED and
// :ORINUMPED, while an empty prefix binds :CODFIL, :TIPPED and :NUMPED.
void AtribuiChave(TDbQuery& q, const std::string& pPrefixo, const TChaveOrcamento& pChave) {
    q.ParamByName(pPrefixo + "CODFIL").SetAsString(pChave.Filial);
    q.ParamByName(pPrefixo + "TIPPED").SetAsString(pChave.Tipo);
    q.ParamByName(pPrefixo + "NUMPED").SetAsString(pChave.Numero);
}

struct TTotais {
    Currency Liquido, Parcela, Sinal, Desconto, Peso;
};

// Step 3: the sums over the chosen items, each brought to two places by the database. A share whose
// divisor is zero counts as 0.
TTotais CalculaTotais(TDbConnection& pConn, const TListaOrcamentos& pLista, bool pVersao150) {
    if (pLista.Itens.empty())
        throw Exception("O arquivo de orçamentos não tem itens.");
    // Scales an item's value from the header's total less discount back up to the header's total.
    // An item of 90 in a budget with VLRTOT 100 and VLRDES 10 gives 90 / 90 * 100 = 100, so 10 of
    // discount reappears as LIQUIDO - TOTAL. NULLIF turns a zero divisor into null, and COALESCE
    // turns that into 0.
    const std::string liquido = "COALESCE(I.VLRCUS / NULLIF(H.VLRTOT - H.VLRDES, 0) * H.VLRTOT, 0)";
    TDbQuery q(&pConn);
    // The inner SELECT rounds the sums and the outer one subtracts the rounded figures, so the
    // parts add up to the cent: with LIQUIDO 100.00 and PARCELA 33.33, SINAL is 33.34, and SINAL
    // plus two instalments is 100.00 again.
    q.SQL().SetText("SELECT T.ITENS, T.TOTAL, T.LIQUIDO, T.PARCELA, T.LIQUIDO - 2 * T.PARCELA AS SINAL,\n"
                    "       T.LIQUIDO - T.TOTAL AS DESCONTO" +
                    std::string(pVersao150 ? ", T.PESO" : "") +
                    "\n  FROM (SELECT COUNT(*) AS ITENS, ROUND(SUM(I.VLRCUS), 2) AS TOTAL,\n"
                    "               ROUND(SUM(" +
                    liquido +
                    "), 2) AS LIQUIDO,\n"
                    "               ROUND(SUM(COALESCE(P.VLRPAR / NULLIF(P.VLRTOT + P.VLRDES, 0) * " +
                    liquido + ", 0)), 2) AS PARCELA" +
                    std::string(pVersao150 ? ",\n               ROUND(SUM(H.PESBRU_ENT), 0) AS PESO" : "") +
                    "\n          FROM KV_IOR I\n"
                    "          JOIN KV_ORC H ON H.CODFIL = I.CODFIL AND H.TIPPED = I.TIPPED AND H.NUMPED = I.NUMPED\n"
                    "          JOIN KV_ORC P ON P.CODFIL = :PCODFIL AND P.TIPPED = :PTIPPED AND P.NUMPED = :PNUMPED\n"
                    "         WHERE (I.CODFIL, I.TIPPED, I.NUMPED, I.NUMITE) IN (" +
                    GruposItens(pLista.Itens.size()) + ")) T");
    // P is the header of the first source. Its instalment share is applied to all chosen items,
    // whichever budget they come from.
    AtribuiChave(q, "P", pLista.Origens.front());
    AtribuiItens(q, pLista.Itens);
    q.Open();
    // An aggregate without GROUP BY answers one row even when nothing matches, so the count is
    // tested and not IsEmpty. A missing first header empties the join and ends here too.
    if (q.FieldByName("ITENS").AsInteger() == 0)
        throw Exception("Nenhum item escolhido foi encontrado nos orçamentos.");
    TTotais t;
    t.Liquido = q.FieldByName("LIQUIDO").AsCurrency();
    t.Parcela = q.FieldByName("PARCELA").AsCurrency();
    t.Sinal = q.FieldByName("SINAL").AsCurrency();
    t.Desconto = q.FieldByName("DESCONTO").AsCurrency();
    // The PESO column is in the statement only for the newer layout; otherwise the field must not
    // be asked for.
    if (pVersao150)
        t.Peso = q.FieldByName("PESO").AsCurrency();
    return t;
}

// Step 9: the distinct salesmen of the sources in order; a source without rows brings its header's.
struct TVendedor {
    std::string Filial, Codigo, Tipo;
    // All three fields decide equality, so one salesman registered under two TIPVDD values gives
    // two entries.
    bool operator==(const TVendedor&) const = default;
};

std::vector<TVendedor> VendedoresDasOrigens(TDbConnection& pConn, const std::vector<TChaveOrcamento>& pOrigens) {
    std::vector<TVendedor> vendedores;
    auto adiciona = [&](TVendedor v) {
        if (std::find(vendedores.begin(), vendedores.end(), v) == vendedores.end())
            vendedores.push_back(std::move(v));
    };
    // Both queries get their text once and run again for each source, so they are closed before
    // the next key is bound.
    TDbQuery vdd(&pConn);
    vdd.SQL().SetText("SELECT FILVDD, CODVDD, TIPVDD FROM KV_VDD\n"
                      " WHERE FILPED = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
    TDbQuery cab(&pConn);
    cab.SQL().SetText(
        "SELECT FILVEN, CODVEN FROM KV_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
    for (const TChaveOrcamento& o : pOrigens) {
        AtribuiChave(vdd, "", o);
        vdd.Open();
        if (!vdd.IsEmpty()) {
            for (; !vdd.Eof(); vdd.Next())
                adiciona({vdd.FieldByName("FILVDD").AsString(), vdd.FieldByName("CODVDD").AsString(),
                          vdd.FieldByName("TIPVDD").AsString()});
        } else {
            // The header names a salesman but no kind, so this entry takes the fixed kind "O".
            AtribuiChave(cab, "", o);
            cab.Open();
            if (!cab.IsEmpty())
                adiciona({cab.FieldByName("FILVEN").AsString(), cab.FieldByName("CODVEN").AsString(), "O"});
            cab.Close();
        }
        vdd.Close();
    }
    return vendedores;
}

void InsereVendedores(TDbConnection& pConn, const TChaveOrcamento& pNovo, const std::vector<TVendedor>& pVendedores) {
    // With no salesman the INSERT would have no SELECT behind it, so nothing is sent.
    if (pVendedores.empty())
        return;
    std::string sql = "INSERT INTO KV_VDD (CODFIL, FILPED, TIPPED, NUMPED, FILVDD, CODVDD, TIPVDD)\n";
    // Builds one statement for all salesmen, one SELECT per entry joined by UNION ALL. The index
    // keeps the parameters apart: the first entry uses :CODVDD0, the second :CODVDD1.
    for (std::size_t i = 0; i < pVendedores.size(); ++i)
        sql += std::string(i ? " UNION ALL\n" : "") + "SELECT :" + Indice("CODFIL", i) + ", :" + Indice("FILPED", i) +
               ", :" + Indice("TIPPED", i) + ", :" + Indice("NUMPED", i) + ", :" + Indice("FILVDD", i) +
               ", :" + Indice("CODVDD", i) + ", :" + Indice("TIPVDD", i) + " FROM DUAL";
    TDbQuery q(&pConn);
    q.SQL().SetText(sql);
    for (std::size_t i = 0; i < pVendedores.size(); ++i) {
        // CODFIL and FILPED both take the new budget's branch; the salesman's own branch goes to
        // FILVDD.
        q.ParamByName(Indice("CODFIL", i)).SetAsString(pNovo.Filial);
        q.ParamByName(Indice("FILPED", i)).SetAsString(pNovo.Filial);
        q.ParamByName(Indice("TIPPED", i)).SetAsString(pNovo.Tipo);
        q.ParamByName(Indice("NUMPED", i)).SetAsString(pNovo.Numero);
        q.ParamByName(Indice("FILVDD", i)).SetAsString(pVendedores[i].Filial);
        q.ParamByName(Indice("CODVDD", i)).SetAsString(pVendedores[i].Codigo);
        q.ParamByName(Indice("TIPVDD", i)).SetAsString(pVendedores[i].Tipo);
    }
    q.ExecSQL();
}

// Step 10: every chosen item row as read, numbered 1, 2, 3 ... in that order, with its origin.
void InsereItens(TDbConnection& pConn, const TListaOrcamentos& pLista, const TChaveOrcamento& pNovo, bool pVersao150) {
    // The read has no ORDER BY, so the new numbers follow the order in which the database returns
    // the rows, not the order of the file. An item listed twice in the file matches its row once
    // and is copied once.
    TDbQuery itens(&pConn);
    itens.SQL().SetText("SELECT CODFIL, TIPPED, NUMPED, NUMITE FROM KV_IOR\n"
                        " WHERE (CODFIL, TIPPED, NUMPED, NUMITE) IN (" +
                        GruposItens(pLista.Itens.size()) + ")");
    AtribuiItens(itens, pLista.Itens);
    itens.Open();

    TDbQuery ins(&pConn);
    // The statement is built once and run per item; only its parameters change. The unprefixed key
    // names the new row, and the ORI key picks the row to copy.
    ins.SQL().SetText(CopiaLinha("KV_IOR", ColunasIor, ColunasIor150, pVersao150, ValoresIor) +
                      "  WHERE ORI.CODFIL = :ORICODFIL AND ORI.TIPPED = :ORITIPPED AND ORI.NUMPED = :ORINUMPED"
                      " AND ORI.NUMITE = :ORINUMITE");
    // Taken before the loop, so all items of the new budget carry the same time.
    const TDateTime agora = Now();
    int numero = 0;
    for (; !itens.Eof(); itens.Next()) {
        ++numero;
        AtribuiChave(ins, "", pNovo);
        ins.ParamByName("NUMITE").SetAsInteger(numero);
        ins.ParamByName("ORDITE").SetAsInteger(numero);
        ins.ParamByName("ATU_EM").SetAsDateTime(agora);
        AtribuiChave(ins, "ORI",
                     {itens.FieldByName("CODFIL").AsString(), itens.FieldByName("TIPPED").AsString(),
                      itens.FieldByName("NUMPED").AsString()});
        ins.ParamByName("ORINUMITE").SetAsInteger(itens.FieldByName("NUMITE").AsInteger());
        ins.ExecSQL();
    }
}

// Sets FLGEST to "C" on the chosen items and then on the header of each source, including a source
// that has items not chosen. It must run after the copies: FLGEST is among the copied columns, and
// cancelling first would create the new budget already cancelled.
void CancelaOrigens(TDbConnection& pConn, const TListaOrcamentos& pLista) {
    PassoExportacao(Prefixo + "ao cancelar KV_IOR: ", [&] {
        TDbQuery q(&pConn);
        q.SQL().SetText("UPDATE KV_IOR SET FLGEST = :FLGEST\n WHERE (CODFIL, TIPPED, NUMPED, NUMITE) IN (" +
                        GruposItens(pLista.Itens.size()) + ")");
        q.ParamByName("FLGEST").SetAsString("C");
        AtribuiItens(q, pLista.Itens);
        q.ExecSQL();
    });
    Marco("Canceladas IORs de origem.");
    PassoExportacao(Prefixo + "ao cancelar KV_ORC: ", [&] {
        std::string grupos;
        for (std::size_t i = 0; i < pLista.Origens.size(); ++i)
            grupos +=
                (i ? ", (:" : "(:") + Indice("OFIL", i) + ", :" + Indice("OTIP", i) + ", :" + Indice("ONUM", i) + ")";
        TDbQuery q(&pConn);
        q.SQL().SetText("UPDATE KV_ORC SET FLGEST = :FLGEST\n WHERE (CODFIL, TIPPED, NUMPED) IN (" + grupos + ")");
        q.ParamByName("FLGEST").SetAsString("C");
        for (std::size_t i = 0; i < pLista.Origens.size(); ++i) {
            q.ParamByName(Indice("OFIL", i)).SetAsString(pLista.Origens[i].Filial);
            q.ParamByName(Indice("OTIP", i)).SetAsString(pLista.Origens[i].Tipo);
            q.ParamByName(Indice("ONUM", i)).SetAsString(pLista.Origens[i].Numero);
        }
        q.ExecSQL();
    });
    Marco("Canceladas ORCs de origem.");
}

// Step 5: the counter's next number, eight digits; 0 without a counter row. Nothing is locked.
std::string ProximoNumero(TDbConnection& pConn, const std::string& pContador, const std::string& pFilial) {
    TDbQuery q(&pConn);
    q.SQL().SetText("SELECT ULTCOD + 1 AS CODIGO FROM KV_COD WHERE CODTAB = :CODTAB AND FILCOD = :FILCOD");
    q.ParamByName("CODTAB").SetAsString(pContador);
    q.ParamByName("FILCOD").SetAsString(pFilial);
    q.Open();
    // An ULTCOD of 41 gives "00000042"; without a counter row the number is "00000000".
    const int64_t n = q.IsEmpty() ? 0 : q.FieldByName("CODIGO").AsLargeInt();
    return PreencheEsquerda(IntToStr(n), U'0', 8);
}

std::string Mescla(const TCfgBancodeDados& pCfg, const std::string& pArquivo) {
    // The access row has to be asked for: its write is what fills VersaoBancoFiscora, read just
    // below to choose the column layout. Without it the version would be 0 or the one left by an
    // earlier connection.
    PassoExportacao(Prefixo + "ao conectar-se com o banco de dados:", [&] { ConectaBanco(pCfg, true); });
    Marco("Conectado com o Banco de Dados.");
    TDbConnection& conn = *ConexaoFiscora();
    // Version 150 still takes the short column lists; 151 is the first to take the tails.
    const bool versao150 = VersaoBancoFiscora() > 150;

    const TListaOrcamentos lista =
        PassoExportacao(Prefixo + "ao carregar arquivo de orçamentos: ", [&] { return LeArquivoOrcamentos(pArquivo); });
    Marco("Leitura do arquivo de texto.");

    const TTotais totais =
        PassoExportacao(Prefixo + "ao calcular orçamento: ", [&] { return CalculaTotais(conn, lista, versao150); });
    Marco("Novo orçamento calculado.");

    // The list cannot be empty here: CalculaTotais has refused a file without items, and
    // LeArquivoOrcamentos records a source with the first item it reads.
    const TChaveOrcamento& primeiro = lista.Origens.front();
    PassoExportacao(Prefixo + "ao buscar orçamento(s): ", [&] {
        TDbQuery q(&conn);
        // Only the existence of the row matters. The later INSERT ... SELECT would insert nothing
        // and raise no error if the source header were missing.
        q.SQL().SetText("SELECT * FROM KV_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
        AtribuiChave(q, "", primeiro);
        q.Open();
        if (q.IsEmpty())
            throw Exception("Orçamento " + primeiro.Filial + "/" + primeiro.Tipo + "/" + primeiro.Numero +
                            " não encontrado.");
    });
    Marco("Busca pelo orçamento.");

    // Only kind "O" counts with "ORC"; the others, "S" included, use "PRE". The same name is used
    // again when the counter is advanced.
    const std::string contador = primeiro.Tipo == "O" ? "ORC" : "PRE";
    const TChaveOrcamento novo{primeiro.Filial, primeiro.Tipo,
                               PassoExportacao(Prefixo + "ao buscar próximo código: ",
                                               [&] { return ProximoNumero(conn, contador, primeiro.Filial); })};
    Marco("Busca pelo código do orçamento. " + novo.Numero);

    // The writes to the budget tables share one transaction, committed as the last step. An
    // exception in between skips the commit, and the disconnect in MesclarOrc then undoes all of
    // them.
    return PassoExportacao(Prefixo + "ao criar novo orçamento: ", [&] {
        if (!conn.InTransaction())
            conn.StartTransaction();

        PassoExportacao(Prefixo + "ao inserir orçamento: ", [&] {
            TDbQuery q(&conn);
            // Branch and kind are not replaced, so the new header inherits them from the first
            // source, which agrees with the key in novo; only the number differs.
            q.SQL().SetText(CopiaLinha("KV_ORC", ColunasOrc, ColunasOrc150, versao150, ValoresOrc) +
                            "  WHERE ORI.CODFIL = :ORICODFIL AND ORI.TIPPED = :ORITIPPED AND ORI.NUMPED = :ORINUMPED");
            AtribuiChave(q, "ORI", primeiro);
            const TDateTime agora = Now();
            q.ParamByName("NUMPED").SetAsString(novo.Numero);
            q.ParamByName("PED_EM").SetAsDateTime(agora);
            q.ParamByName("ATU_EM").SetAsDateTime(agora);
            q.ParamByName("VLRTOT").SetAsCurrency(totais.Liquido);
            q.ParamByName("SINAL").SetAsCurrency(totais.Sinal);
            q.ParamByName("VLRPAR").SetAsCurrency(totais.Parcela);
            q.ParamByName("VLRDES").SetAsCurrency(totais.Desconto);
            // The parameter is present only when the tail columns are, so it is bound under the
            // same condition.
            if (versao150)
                q.ParamByName("PESBRU_ENT").SetAsCurrency(totais.Peso);
            q.ExecSQL();
        });
        Marco("Orçamento criado.");

        // Advanced in the same transaction as the insert, so a merge that fails later leaves the
        // counter where it was.
        PassoExportacao(Prefixo + "ao alterar KV_COD: ", [&] {
            TDbQuery q(&conn);
            q.SQL().SetText("UPDATE KV_COD SET ULTCOD = ULTCOD + 1 WHERE CODTAB = :CODTAB AND FILCOD = :FILCOD");
            q.ParamByName("CODTAB").SetAsString(contador);
            q.ParamByName("FILCOD").SetAsString(primeiro.Filial);
            q.ExecSQL();
        });
        Marco("Tabela de códigos atualizada.");

        PassoExportacao(Prefixo + "ao buscar múltiplos vendedores: ", [&] {
            TDbQuery cfg(&conn);
            cfg.SQL().SetText("SELECT MULT_VENDEDORES FROM KV_CFG");
            cfg.Open();
            // Without a configuration row, or with a value other than "T", no KV_VDD rows are
            // written and the salesman copied with the header stands alone.
            if (!cfg.IsEmpty() && cfg.FieldByName("MULT_VENDEDORES").AsString() == "T") {
                InsereVendedores(conn, novo, VendedoresDasOrigens(conn, lista.Origens));
                Marco("Insere múltiplos vendedores. " + novo.Numero);
            }
        });

        PassoExportacao(Prefixo + "ao inserir itens de orçamento: ",
                        [&] { InsereItens(conn, lista, novo, versao150); });
        Marco("Itens de orçamento incluídos.");

        // Sources of kinds "O" and "S" are cancelled once merged; those of another kind stay as
        // they are. The first source's kind decides for the whole list.
        if (primeiro.Tipo == "O" || primeiro.Tipo == "S")
            CancelaOrigens(conn, lista);

        conn.Commit();
        // The answer is the number with two more zeros in front: "00000042" is returned as
        // "0000000042".
        return "00" + novo.Numero;
    });
}

} // namespace

TItemEscolhido LeLinhaOrcamento(const std::string& pLinha) {
    // Fields sit at fixed, one-based positions: 1-3 branch, 5 kind, 7-14 number, item from 16. The
    // characters between them are skipped without a check.
    TItemEscolhido item;
    item.Origem.Filial = Copy(pLinha, 1, 3);
    item.Origem.Tipo = Copy(pLinha, 5, 1);
    item.Origem.Numero = Copy(pLinha, 7, 8);
    // The item has no fixed width, so the next ";" decides. In "001;O;00000042;12;" position 17
    // holds "2" and position 18 the ";", so two digits are read and the item is 12. With no ";" at
    // either place three characters are taken, and a text that is no number makes StrToInt raise.
    const int digitos = Copy(pLinha, 17, 1) == ";" ? 1 : Copy(pLinha, 18, 1) == ";" ? 2 : 3;
    item.Item = StrToInt(Copy(pLinha, 16, digitos));
    return item;
}

TListaOrcamentos LeArquivoOrcamentos(const std::string& pArquivo) {
    TStringList linhas;
    CarregaArquivoDoChamador(linhas, pArquivo);
    // Origens keeps each budget once, in the order of first appearance, so the first filled line
    // of the file chooses the budget whose header is copied. Itens keeps a repeated line. Blank
    // lines are skipped.
    TListaOrcamentos lista;
    for (int i = 0; i < linhas.Count(); ++i) {
        if (Trim(linhas[i]).empty())
            continue;
        TItemEscolhido item = LeLinhaOrcamento(linhas[i]);
        // The source has to be recorded before the item is moved into the list, since the move may
        // leave its texts empty.
        if (std::find(lista.Origens.begin(), lista.Origens.end(), item.Origem) == lista.Origens.end())
            lista.Origens.push_back(item.Origem);
        lista.Itens.push_back(std::move(item));
    }
    return lista;
}

std::string MesclarOrc(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                       const std::string& pUsuario, const std::string& pSenha, const std::string& pArquivo) {
    // Holds either the new number or the failure text, so the disconnect below runs after both
    // outcomes. After a success the commit is already done, and the disconnect has nothing of the
    // merge to roll back.
    std::string resultado;
    try {
        resultado = Mescla(MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha), pArquivo);
    } catch (const EFalhaExportacao& e) {
        resultado = e.what();
    }
    Marco("Componentes liberados da memória.");
    // an open transaction of a failed merge goes with the connection
    DesconectaBanco();
    Marco("Desconectado do Banco de Dados.");
    Marco("Enviado parâmetro de retorno.");
    return resultado;
}
