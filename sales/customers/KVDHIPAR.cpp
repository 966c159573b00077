/*
 * Builds the SQL behind a customer's event history and holds the datasets that run it, along with
 * summary, debt, product and mail queries. Static tables give the event kinds and the state groups
 * that can filter them; a filter object's marked states become SQL conditions, which MontaEventos
 * joins into one statement. MontaEventos and MontaDivida only set the text and parameters and
 * leave their query closed, so the rows come with a later open, which for debts is AbreDivida. The
 * datasets are members of one data module, so each call replaces what the previous one left in the
 * same query.
 */
#include "sales/customers/KVDHIPAR.h"

#include "platform/data/TField.h"
#include "platform/db/TDbParam.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVULayout.h"
#include "sales/shell/RegistroFormularios.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// The kinds in the sequence of their codes (the combo sorts them by text).
const std::vector<TTipoEvento> kTipos = {
    {"Todos os Eventos", "01", "EVE", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"Vendas", "02", "EVE_VEN", {3}},
    {"Recebimentos", "03", "EVE_REC", {8}},
    {"Cheque Clientes", "04", "EVE_CHR", {1}},
    {"Documentos Pagos", "05", "EVE_DOP", {1}},
    {"Cadastros", "06", "EVE_LOG", {}},
    {"DAV", "07", "EVE_ORC", {6}},
    {"DAV-OS", "08", "EVE_OS", {6}},
    {"Compras e Títulos a Pagar", "09", "EVE_COM", {2}},
    {"Pagamentos", "10", "EVE_PAG", {7}},
    {"Pedidos", "11", "EVE_PED", {6}},
    {"Financeiros", "12", "EVE_FIN", {1, 2, 3, 7, 8}},
    {"Questionários", "13", "EVE_RES", {}},
    {"E- Mail", "14", "EVE_MAI", {}},
    {"SAC", "15", "EVE_SUP", {9}},
    {"WorkFlow", "16", "EVE_WOR", {9}},
    {"Bônus", "17", "EVE_BON", {}},
    {"Registro de Clientes", "18", "EVE_REG", {}},
    {"Títulos a Receber", "19", "EVE_TRC", {2}},
    {"Conta Corrente", "20", "EVE_CCC", {}},
    {"Recebimento Produtos", "21", "EVE_LRCP", {}},
    {"Recebimento Títulos", "22", "EVE_PTR", {8}},
    {"Entrega (Romaneio)", "23", "EVE_IRO", {4}},
    {"Montagem", "24", "EVE_MON", {5}},
    {"Devedores", "25", "EVE_DEV", {}},
    {"Cobranças", "26", "EVE_COB", {}},
    {"Correspondências", "27", "EVE_COR", {10}},
    {"Renegociação", "28", "EVE_REN", {}},
    {"Pré-Venda", "29", "EVE_PRE", {6}},
};

// A group is known elsewhere by its position counted from 1, so reordering or inserting entries
// shifts the numbers listed in kTipos and the two constants below. Every letter of a state's
// string is a separate FLGEST value: "A12" means 'A', '1' or '2'. The true flag marks a state that
// also needs the open-instalment test, and the last text lists the TIPEVE values, empty when they
// come from the view's name.
const std::vector<TGrupoFiltro> kGrupos = {
    {"Cheques",
     "ch",
     {{"A Depositar", "A"},
      {"Cancelados", "X"},
      {"Cobrados", "B"},
      {"Compensados", "C"},
      {"Depositados", "D"},
      {"Devolvidos", "V"},
      {"Pré-Descontados", "P"},
      {"Substituídos", "S"}},
     "'CHR'"},
    {"Compra", "cm", {{"Devolvidas", "D"}, {"Em Aberto", "A"}, {"Quitadas", "Q"}}, ""},
    {"Venda", "ve", {{"Canceladas", "C"}, {"Em Aberto", "A"}, {"Quitadas", "Q"}, {"Sem Pagto.", "A", true}}, "'VEN'"},
    {"Entrega (Romaneio)", "ro", {{"Canceladas", "C"}, {"Em Aberto", "A"}, {"Executadas", "E"}}, "'IRO'"},
    {"Montagem", "mo", {{"Canceladas", "C"}, {"Em Aberto", "A"}, {"Executadas", "E"}}, "'MON'"},
    {"DAVs / Pedidos / DAVs-OS / Pré-Vendas",
     "or",
     {{"Autorizados", "2"},
      {"Cancelados", "C"},
      {"Em Aberto", "A"},
      {"Entregues / Concluídos", "E"},
      {"Reprovados", "0"}},
     "'ORC','PED','DOS','PRE'"},
    {"Pagar", "pg", {{"Canceladas", "C"}, {"Em Aberto", "A12"}, {"Estornadas", "X"}, {"Pagas", "P"}}, "'PAG','PTR'"},
    {"Receber",
     "re",
     {{"Canceladas", "C"}, {"Em Aberto", "A12"}, {"Estornadas", "X"}, {"Pagas", "P"}, {"Sem Pagto.", "A12", true}},
     "'REC','PTR'"},
    {"Workflow / SAC",
     "wo",
     {{"Abertos", "A"},
      {"Cancelados", "C"},
      {"Em Espera", "E"},
      {"Executados", "X"},
      {"Revisados e Aprovados / Resolvidos", "1R"},
      {"Revisados com Erros", "2"},
      {"Suspensos / Não Lidos", "SN"}},
     "'WOR','SUP'"},
    {"Correspondências", "co", {{"Outros", "O"}, {"1ª Cobrança", "1"}, {"2ª Cobrança", "2"}}, "'COR'"},
};

// These are positions in kGrupos counted from 1, and must move together with it.
constexpr int GrupoVenda = 3;
constexpr int GrupoReceber = 8;

// The "V." is a placeholder that MontaEventos swaps for the alias of the chosen view; the position
// in the array is the value of the filter's Ordem.
const char* const kOrdens[] = {"V.DATOPE", "V.DATOPE DESC", "V.DESEVE, V.DATOPE", "V.DESEVE, V.EVE_ID", "V.EVE_ID"};

// Open instalments of the event that neither a card nor a cheque paid.
std::string ParcelasAbertas(const std::string& V, bool pReceber) {
    // The first 10 characters of the event key identify the sale. For receivables the key goes on
    // with 2 characters of instalment and 2 of sub-instalment, so the count narrows to that one
    // instalment; otherwise it covers the whole sale.
    std::string u = "(SELECT COUNT(*) FROM KV_REC REC WHERE REC.CODFIL = " + V + ".CODFIL AND REC.SEQUEN = SUBSTR(" +
                    V + ".CHVEVE,1,10)";
    // the instalment number sits in the key blank-padded to 2, so it is compared as that text
    if (pReceber)
        u += " AND LPAD(CAST(REC.NUMPAR AS VARCHAR(2)),2,' ') = SUBSTR(" + V +
             ".CHVEVE,11,2) AND REC.SUBPAR = SUBSTR(" + V + ".CHVEVE,13,2)";
    // Closes the subquery, so the caller can compare the result as a number.
    return u + " AND REC.FLGEST = 'A' AND REC.CARTAO IS NULL AND REC.SEQCHE IS NULL)";
}

// The condition of one tagged group with a state list; empty without one.
std::string CondicaoGrupo(const TFiltroGrupo& pFiltro, const std::string& V) {
    // With nothing marked, the empty result tells MontaEventos to leave the group out; an empty IN
    // () would not be valid SQL.
    const std::string lista = ListaEstados(pFiltro);
    if (lista.empty())
        return {};
    // Grupo counts from 1, and at() throws for a number outside the table instead of reading past
    // it.
    const TGrupoFiltro& g = kGrupos.at(pFiltro.Grupo - 1);
    // A group without fixed kinds takes the last three characters of the view's name: EVE_COM
    // gives 'COM'. The name therefore needs at least three characters, or substr throws.
    const std::string tipos = *g.Tipos ? std::string(g.Tipos) : "'" + V.substr(V.size() - 3) + "'";
    // Two flags are needed because the marks may mix plain states with the one that requires open
    // instalments, and each mixture is written differently below.
    bool semPagto = false, outro = false;
    for (int i : pFiltro.Marcados)
        (g.Estados.at(i).SemPagamento ? semPagto : outro) = true;
    const bool comTeste = semPagto && (pFiltro.Grupo == GrupoVenda || pFiltro.Grupo == GrupoReceber);
    // Two parentheses are opened and only the inner one is closed here; each return below closes
    // the outer one in its own way.
    std::string c = "(( " + V + ".FLGEST IN (" + lista + ") AND " + V + ".TIPEVE IN (" + tipos + "))";
    if (!comTeste)
        return c + " )";
    // The count must be above zero, so an event qualifies while at least one of its instalments is
    // still open without card or cheque.
    const std::string aberto = V + ".FLGEST = 'A' AND " + ParcelasAbertas(V, pFiltro.Grupo == GrupoReceber) + " > 0";
    // the open-instalment alternative stays within the group's kinds, as the views of several kinds share keys
    if (outro)
        return c + " OR " + V + ".TIPEVE IN (" + tipos + ") AND " + aberto + " )";
    // With only the unpaid state marked, both parts must hold. This form is an AND chain with no
    // outer parentheses, which is why MontaEventos wraps each group before joining several with
    // OR.
    return c + " ) AND (" + aberto + " )";
}

} // namespace

// Joins the attachment's relative name to the store's folder and returns an empty string when
// either is blank or the name does not stay relative. For example, folder "D:\arq" with
// "\2020\a.pdf" gives "D:/arq/2020/a.pdf".
std::string CaminhoAnexo(const std::string& pPasta, const std::string& pAnexo) {
    // a leading "\" is the store's root, as the mail queue writes its files
    std::string relativo = pAnexo.substr(std::min(pAnexo.find_first_not_of('\\'), pAnexo.size()));
    // Runs after the leading backslashes are gone, so a slash still in front at this point was
    // written as "/" and is refused below as an absolute path.
    std::replace(relativo.begin(), relativo.end(), '\\', '/');
    // A name made only of backslashes has become empty by now and ends here too. The second
    // character is tested for ":" to refuse drive names such as "C:x".
    if (Trim(pPasta).empty() || Trim(relativo).empty() || relativo.front() == '/' ||
        (relativo.size() > 1 && relativo[1] == ':'))
        return {};
    // Whole path components are compared, so "a..b.pdf" passes while "x/../y" is refused.
    for (const auto& parte : std::filesystem::path(relativo))
        if (parte == "..")
            return {};
    std::string pasta = pPasta;
    std::replace(pasta.begin(), pasta.end(), '\\', '/');
    // back() needs a non-empty string, which the blank test on pPasta above has already ensured.
    if (pasta.back() != '/')
        pasta += '/';
    return pasta + relativo;
}

const std::vector<TTipoEvento>& TiposEvento() {
    return kTipos;
}

// The pointer leads into the static table, so the caller must not free it and must expect nullptr
// for a value that matches no entry.
const TTipoEvento* TipoEventoPorValor(const std::string& pValor) {
    for (const TTipoEvento& t : kTipos)
        if (pValor == t.Valor)
            return &t;
    return nullptr;
}

const std::vector<TGrupoFiltro>& GruposFiltro() {
    return kGrupos;
}

// Turns the marked positions, counted from 0, into the quoted list for an IN clause. Group 7 with
// marks 1 and 3 takes "A12" and "P" and gives 'A','1','2','P'. Two states with the same letter
// repeat it, which IN accepts, and no marks give an empty string.
std::string ListaEstados(const TFiltroGrupo& pFiltro) {
    const TGrupoFiltro& g = kGrupos.at(pFiltro.Grupo - 1);
    std::string lista;
    for (int i : pFiltro.Marcados)
        for (const char* l = g.Estados.at(i).Letras; *l; ++l)
            lista += (lista.empty() ? "'" : ",'") + std::string(1, *l) + "'";
    return lista;
}

// Without a connection from the caller, the module uses the one of the general data module. Every
// dataset gets its connection here, and those with a fixed statement get their SQL too, so the
// opening methods only have to set parameters.
TdmHistParc::TdmHistParc(TDbConnection* pConexao) : FConexao(pConexao ? pConexao : &dmGeral().Db) {
    const std::pair<TDbDataSet*, const char*> nomes[] = {
        {&Parceiro, "Parceiro"},         {&qrDevedor, "qrDevedor"},
        {&DimEventos, "DimEventos"},     {&Itens, "Itens"},
        {&Parcelas, "Parcelas"},         {&Produto, "Produto"},
        {&DimGrafico, "DimGrafico"},     {&RFP, "RFP"},
        {&qr_IndCli, "qr_IndCli"},       {&qr_Divida, "qr_Divida"},
        {&DimHistorico, "DimHistorico"}, {&DimHistoricoItem, "DimHistoricoItem"},
        {&Detalhes, "Detalhes"}};
    for (const auto& [d, nome] : nomes) {
        d->SetConnection(FConexao);
        d->Name = nome;
    }
    Parceiro.SQL().SetText("SELECT NOMCLI, ULTNOM, NUMDOC, FILCLI, CODCLI FROM TV_PAR WHERE FILCLI = :FILPAR AND "
                           "CODCLI = :CODPAR");
    // REGEXC IS NULL leaves out the rows where that column is filled.
    qrDevedor.SQL().SetText(
        "SELECT COUNT(*) AS CONTAR FROM KV_DEV WHERE REGEXC IS NULL AND FILCLI = :FILCLI AND CODCLI = :CODCLI");
    Produto.SQL().SetText("SELECT IPR.* FROM TV_IPR IPR WHERE IPR.REFPRO = :REFPRO");
    // every balance of the views is 0 when the partner has none
    RFP.SQL().SetText(
        "SELECT COALESCE(RFF.VLRVEN, 0) AS RFF_VLRVEN, COALESCE(RFF.VLRAVE, 0) AS RFF_VLRAVE, COALESCE(RFF.VLRPGT, 0) "
        "AS RFF_VLRPGT, COALESCE(RFC.VLRVEN, 0) AS RFC_VLRVEN, COALESCE(RFC.VLRAVE, 0) AS RFC_VLRAVE, "
        "COALESCE(RFC.VLRPGT, 0) AS RFC_VLRPGT, COALESCE(RFC.VLRCCH, 0) AS RFC_VLRCCH, COALESCE(RFC.VLRCHE, 0) AS "
        "RFC_VLRCHE, COALESCE(RFC.VLRCAR, 0) AS RFC_VLRCAR, COALESCE(RFC.VLRCCC, 0) AS RFC_VLRCCC, "
        "(COALESCE(RFC.VLRVEN, 0) + COALESCE(RFC.VLRAVE, 0) + COALESCE(RFC.VLRPGT, 0) + COALESCE(RFC.VLRCAR, 0) + "
        "COALESCE(RFC.VLRCHE, 0) + COALESCE(RFC.VLRCCH, 0)) - (COALESCE(RFF.VLRVEN, 0) + COALESCE(RFF.VLRAVE, 0) + "
        "COALESCE(RFF.VLRPGT, 0)) + COALESCE(RFC.VLRCCC, 0) AS VLRSAL, CLI.TOTPAR, CLI.TOTATR, CLI.MAIATR, CLI.VALOR1, "
        "CASE WHEN CLI.ULTCOM IS NULL THEN '  /  /  ' ELSE TO_CHAR(CLI.ULTCOM, 'DD/MM/YYYY') END AS ULTCOMFORMAT, "
        "CASE WHEN COALESCE(CLI.TOTPAR, 0) = 0 THEN 0 ELSE TRUNC(CLI.TOTATR / CLI.TOTPAR, 2) END AS MEDATR "
        "FROM KV_CLI CLI LEFT OUTER JOIN TV_RFF RFF ON RFF.FILCLI = CLI.FILCLI AND RFF.CODCLI = CLI.CODCLI "
        "LEFT OUTER JOIN TV_RFC RFC ON RFC.FILCLI = CLI.FILCLI AND RFC.CODCLI = CLI.CODCLI "
        "WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI");
    qr_IndCli.SQL().SetText("SELECT * FROM TV_IND_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    for (TDbDataSet* d : {&qr_Mai, &qr_Anx, &qr_IncMai, &qr_IncAnx, &qr_SeqMail})
        d->SetConnection(FConexao);
    qr_Mai.SQL().SetText("SELECT MAI.* FROM KV_MAI MAI WHERE MAI.CODFIL = :CODFIL AND MAI.SEQUEN = :SEQUEN");
    // KV_CFG is joined without a condition just to bring the folder along, so an attachment comes
    // out once only while that table holds a single row.
    qr_Anx.SQL().SetText("SELECT ANX.CODFIL, ANX.SEQMAI, ANX.SEQUEN, ANX.NOMANX, CFG.PATH_ARQUIVOS AS PASTA, "
                         "ANX.ANEXO AS ANXREL FROM KV_ANX ANX, KV_CFG CFG WHERE ANX.CODFIL = :CODFIL AND ANX.SEQMAI = "
                         ":SEQMAI ORDER BY ANX.SEQUEN");
    // Asks for rows whose two key columns are both null, so with filled keys it opens empty yet
    // with all the columns, ready to receive new records.
    qr_IncMai.SQL().SetText("SELECT MAI.* FROM KV_MAI MAI WHERE MAI.CODFIL IS NULL AND MAI.SEQUEN IS NULL");
    qr_IncAnx.SQL().SetText("SELECT ANX.* FROM KV_ANX ANX WHERE ANX.CODFIL IS NULL AND ANX.SEQUEN IS NULL");
    // With cached updates the edits stay in memory until they are applied, and the paired update
    // object then supplies the statements set below.
    for (auto [d, u] : {std::pair{&qr_IncMai, &upd_incMai}, std::pair{&qr_IncAnx, &upd_incAnx}}) {
        u->SetConnection(FConexao);
        d->SetCachedUpdates(true);
        u->SetDataSet(d);
    }
    upd_incMai.InsertSQL().SetText(
        "INSERT INTO KV_MAI (CODFIL, SEQUEN, EXCLUI, DATSOL, ASSUNT, MAI_FR, MAI_TO, MAI_CB, MAI_CC, CODUSU, FILUSU, "
        "FILCLI, CODCLI, DATENV, ANEXOS, TEXTOS, TIPMSG) VALUES (:CODFIL, :SEQUEN, :EXCLUI, :DATSOL, :ASSUNT, :MAI_FR, "
        ":MAI_TO, :MAI_CB, :MAI_CC, :CODUSU, :FILUSU, :FILCLI, :CODCLI, :DATENV, :ANEXOS, :TEXTOS, :TIPMSG)");
    // The OLD_ parameters carry the key as it was read, which finds the row. The key columns are
    // absent from the SET list, so an edit does not change them in the table.
    upd_incMai.ModifySQL().SetText(
        "UPDATE KV_MAI SET EXCLUI = :EXCLUI, DATSOL = :DATSOL, ASSUNT = :ASSUNT, MAI_FR = :MAI_FR, MAI_TO = :MAI_TO, "
        "MAI_CB = :MAI_CB, MAI_CC = :MAI_CC, CODUSU = :CODUSU, FILUSU = :FILUSU, FILCLI = :FILCLI, CODCLI = :CODCLI, "
        "DATENV = :DATENV, ANEXOS = :ANEXOS, TEXTOS = :TEXTOS, TIPMSG = :TIPMSG WHERE CODFIL = :OLD_CODFIL AND "
        "SEQUEN = :OLD_SEQUEN");
    upd_incMai.DeleteSQL().SetText("DELETE FROM KV_MAI WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    // An attachment has its own SEQUEN, while SEQMAI holds the number of the mail it belongs to;
    // AbreMail relies on that link.
    upd_incAnx.InsertSQL().SetText("INSERT INTO KV_ANX (CODFIL, SEQUEN, NOMANX, ANEXO, SEQMAI) VALUES (:CODFIL, "
                                   ":SEQUEN, :NOMANX, :ANEXO, :SEQMAI)");
    upd_incAnx.ModifySQL().SetText("UPDATE KV_ANX SET NOMANX = :NOMANX, ANEXO = :ANEXO, SEQMAI = :SEQMAI WHERE CODFIL "
                                   "= :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    upd_incAnx.DeleteSQL().SetText("DELETE FROM KV_ANX WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    DimEventos.SetAutoPrepare(true);
}

// Returns pointers to the module's own members, valid only while it lives. qr_IndCli and the mail
// datasets are not in the list, so code that walks it does not reach them.
std::vector<TDataSet*> TdmHistParc::DataSets() {
    return {&Parceiro,   &qrDevedor, &DimEventos, &Itens,        &Parcelas,         &Produto,
            &DimGrafico, &RFP,       &qr_Divida,  &DimHistorico, &DimHistoricoItem, &Detalhes};
}

// Opens a detail query only when something changed and returns true just when it was reopened.
// False has two meanings: the kind has no table and the query is now closed, or the same data is
// already open.
bool TdmHistParc::AbreDetalhe(TDbDataSet& pQuery, const std::string& pTipo, const std::string& pCondicao,
                              const std::vector<std::pair<std::string, std::string>>& pParametros) {
    const std::string sql = SQLHistorico(*FConexao, "KV", pTipo, pCondicao);
    // a code the dictionary does not know names no table: nothing to show
    if (sql.find("  From  " + pTipo + " ") != std::string::npos) {
        pQuery.Close();
        return false;
    }
    // The stored text may come back with a line break at its end, so both forms count as equal;
    // otherwise each call would reopen the query.
    const std::string atual = pQuery.SQL().Text();
    bool reabre = !pQuery.Active() || (atual != sql && atual != sql + "\r\n");
    // The text is replaced before the parameters are touched, because ParamByName looks for names
    // that come from the current SQL.
    if (atual != sql && atual != sql + "\r\n") {
        pQuery.Close();
        pQuery.SQL().SetText(sql);
    }
    // The same statement with another key must also be run again, so each value is compared with
    // the one last bound.
    for (const auto& [nome, valor] : pParametros)
        if (pQuery.ParamByName(nome).AsString() != valor)
            reabre = true;
    if (!reabre)
        return false;
    pQuery.Close();
    for (const auto& [nome, valor] : pParametros)
        pQuery.ParamByName(nome).SetAsString(valor);
    pQuery.Open();
    return true;
}

// The code is trimmed and left-padded to 6 characters before it is compared with CODCLI, so a code
// typed without its padding can be used.
void TdmHistParc::AbreParceiro(const std::string& pFilial, const std::string& pCodigo) {
    Parceiro.Close();
    Parceiro.ParamByName("FILPAR").SetAsString(pFilial);
    Parceiro.ParamByName("CODPAR").SetAsString(PadLeft(Trim(pCodigo), 6));
    Parceiro.Open();
}

// Unlike AbreParceiro, this binds the code exactly as received, so the caller passes it already
// padded. COUNT yields one row even when nothing matches, so the field can be read without an
// empty test.
int TdmHistParc::ContaDevedor(const std::string& pFilial, const std::string& pCodigo) {
    qrDevedor.Close();
    qrDevedor.ParamByName("FILCLI").SetAsString(pFilial);
    qrDevedor.ParamByName("CODCLI").SetAsString(pCodigo);
    qrDevedor.Open();
    const int contar = qrDevedor.FieldByName("CONTAR").AsInteger();
    qrDevedor.Close();
    return contar;
}

void TdmHistParc::AbreProduto(const std::string& pReferencia) {
    Produto.Close();
    Produto.ParamByName("REFPRO").SetAsString(pReferencia);
    Produto.Open();
}

// Writes the event query for the chosen view and binds its parameters, leaving DimEventos closed.
// The view's name serves as table suffix and alias: EVE_VEN gives "FROM TV_EVE_VEN EVE_VEN". It
// enters as an identifier, which cannot be a parameter, so it must name an existing view.
void TdmHistParc::MontaEventos(const TFiltroHistorico& f) {
    const std::string& V = f.Visao;
    std::string sql = "SELECT " + V + ".*, USU.APEUSU, USU.NOMUSU FROM TV_" + V + " " + V +
                      " LEFT OUTER JOIN KV_USU USU ON USU.CODUSU = " + V + ".CODUSU AND USU.FILUSU = " + V +
                      ".FILUSU WHERE " + V + ".FILCLI = :FILCLI AND " + V + ".CODCLI = :CODCLI";
    if (!f.FilialEvento.empty())
        sql += " AND " + V + ".CODFIL = :CODFIL";
    // one event row has one kind: several groups with states are alternatives
    std::vector<std::string> grupos;
    for (const TFiltroGrupo& g : f.Grupos)
        if (std::string c = CondicaoGrupo(g, V); !c.empty())
            grupos.push_back(std::move(c));
    // A single condition can follow the AND directly, since it is either fully parenthesised or a
    // chain of ANDs.
    if (grupos.size() == 1)
        sql += " AND " + grupos.front();
    else if (grupos.size() > 1) {
        // The outer parentheses keep the ORs from escaping the customer filter: two groups give "
        // AND ((c1) OR (c2))". Without them the second group would bring in events of other
        // customers.
        sql += " AND (";
        for (size_t i = 0; i < grupos.size(); ++i)
            sql += (i ? " OR (" : "(") + grupos[i] + ")";
        sql += ")";
    }
    if (f.Periodo)
        sql += " AND " + V + ".DATOPE BETWEEN :DATINI AND :DATFIM";
    // EXISTS keeps one row per event even when the product appears on several item lines of the
    // same sale, where a join would repeat it.
    if (f.Produto)
        sql += " AND EXISTS (SELECT 1 AS OK FROM KV_IVE IVE WHERE IVE.FILMAT = :FILMAT AND IVE.CODMAT = :CODMAT AND "
               "IVE.CODCOR = :CODCOR AND IVE.CODTAM = :CODTAM AND " +
               V + ".CODFIL = IVE.CODFIL AND " + V + ".CHVEVE = IVE.SEQUEN)";
    // An order outside 0 to 4 falls back to the first one, by date.
    std::string ordem = kOrdens[f.Ordem >= 0 && f.Ordem <= 4 ? f.Ordem : 0];
    // The search resumes after the inserted alias and its dot. This matters for EVE_DEV, whose own
    // ending followed by the dot reads "V."; looking there again would replace it without end.
    for (size_t p = ordem.find("V."); p != std::string::npos; p = ordem.find("V.", p + V.size() + 1))
        ordem.replace(p, 1, V);
    sql += " ORDER BY " + ordem;

    DimEventos.Close();
    // From here on, each optional parameter is set under the same test that put it in the text. A
    // new filter needs both halves, or a parameter stays unbound or is looked up without existing.
    DimEventos.SQL().SetText(sql);
    DimEventos.ParamByName("FILCLI").SetAsString(f.FilCli);
    DimEventos.ParamByName("CODCLI").SetAsString(PadLeft(Trim(f.CodCli), 6));
    if (!f.FilialEvento.empty())
        DimEventos.ParamByName("CODFIL").SetAsString(f.FilialEvento);
    if (f.Periodo) {
        // The start is cut to midnight and the end is moved to 23:59:59 of its day, since BETWEEN
        // includes both limits. A period from the 5th to the 5th thus covers that whole day.
        DimEventos.ParamByName("DATINI").SetAsDateTime(DateOf(f.DataInicial));
        DimEventos.ParamByName("DATFIM").SetAsDateTime(
            TDateTime{DateOf(f.DataFinal).Val + EncodeTime(23, 59, 59, 0).Val});
    }
    if (f.Produto) {
        DimEventos.ParamByName("FILMAT").SetAsString(f.FilMat);
        DimEventos.ParamByName("CODMAT").SetAsString(f.CodMat);
        DimEventos.ParamByName("CODCOR").SetAsString(f.CodCor);
        DimEventos.ParamByName("CODTAM").SetAsString(f.CodTam);
    }
}

// Prepares the debt query without opening it. A document, when given, takes precedence over branch
// and code, which are then ignored.
void TdmHistParc::MontaDivida(const std::string& pDocumento, const std::string& pFilial, const std::string& pCodigo) {
    std::string sql = "SELECT NUMDOC, DOCUME, CODFIL, (DIVIDA + CHEDEV) AS VLRDIV, OCORRE, DESDIV, VENCIMENTO, PORTAD, "
                      "PLANO FROM TV_CLI_DIV";
    const std::string documento = Trim(pDocumento);
    // A document of exactly 14 characters is searched by its first 8, so "12345678000195" becomes
    // "12345678%" and also finds the others sharing that beginning. Any other length uses up to 11
    // characters.
    const int tamanho = Length(documento);
    if (!documento.empty())
        sql += " WHERE NUMDOC LIKE :NUMDOC";
    else
        sql += " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI";
    sql += " ORDER BY VENCIMENTO DESC";
    qr_Divida.Close();
    qr_Divida.SQL().SetText(sql);
    if (!documento.empty())
        qr_Divida.ParamByName("NUMDOC").SetAsString(Copy(documento, 1, tamanho == 14 ? 8 : 11) + "%");
    else {
        qr_Divida.ParamByName("FILCLI").SetAsString(pFilial);
        qr_Divida.ParamByName("CODCLI").SetAsString(PadLeft(Trim(pCodigo), 6));
    }
}

// Both queries use the same two parameter names, so one loop serves them. The code is bound as
// received, without padding.
void TdmHistParc::AbreResumo(const std::string& pFilial, const std::string& pCodigo) {
    for (TDbDataSet* d : {&RFP, &qr_IndCli}) {
        d->Close();
        d->ParamByName("FILCLI").SetAsString(pFilial);
        d->ParamByName("CODCLI").SetAsString(pCodigo);
        d->Open();
    }
    // Done after the open, when the result's fields can be looked up; a field that is not found is
    // skipped.
    for (const char* c : {"RFF_VLRVEN", "RFF_VLRAVE", "RFF_VLRPGT", "RFC_VLRVEN", "RFC_VLRAVE", "RFC_VLRPGT",
                          "RFC_VLRCCH", "RFC_VLRCHE", "RFC_VLRCAR", "RFC_VLRCCC", "VALOR1"})
        if (TField* f = RFP.FindField(c))
            DefineFormatoCampo(*f, 12, 2, false, 2);
    if (TField* f = RFP.FindField("VLRSAL"))
        DefineFormatoCampo(*f, 12, 2, true, 2);
}

void TdmHistParc::AbreMail(const std::string& pCodFil, const std::string& pSequen) {
    qr_Mai.Close();
    qr_Mai.ParamByName("CODFIL").SetAsString(pCodFil);
    qr_Mai.ParamByName("SEQUEN").SetAsString(pSequen);
    qr_Mai.Open();
    // The attachments are found through SEQMAI, so the mail's number is bound here to a different
    // parameter than above.
    qr_Anx.Close();
    qr_Anx.ParamByName("CODFIL").SetAsString(pCodFil);
    qr_Anx.ParamByName("SEQMAI").SetAsString(pSequen);
    qr_Anx.Open();
}

// Takes a new mail number from the database sequence. Each call uses one up, so call it once per
// mail and keep the result.
std::string TdmHistParc::ProximoMail() {
    qr_SeqMail.Close();
    qr_SeqMail.SQL().SetText(vendalo::SQLProximoValorSequencia("sqMAI"));
    qr_SeqMail.Open();
    // Read by position, since the column's name depends on the generated statement. The number is
    // cut to 10 characters and then left-padded to that width.
    const std::string numero = Copy(Trim(qr_SeqMail.Fields(0).AsString()), 1, 10);
    qr_SeqMail.Close();
    return PadLeft(numero, 10);
}

// Runs the query last prepared by MontaDivida, which must come first, and returns the sum of
// VLRDIV, or 0 when there are no rows. Closing before opening makes it read the data again.
double TdmHistParc::AbreDivida() {
    qr_Divida.Close();
    qr_Divida.Open();
    double total = 0;
    if (qr_Divida.IsEmpty())
        return total;
    if (TField* v = qr_Divida.FindField("VLRDIV"))
        DefineFormatoCampo(*v, 12, 2, false, 2);
    // Bound controls are held still while the loop visits every row. The cursor then goes back to
    // the first record before they are released, so the screen does not show the walk.
    qr_Divida.DisableControls();
    for (qr_Divida.First(); !qr_Divida.Eof(); qr_Divida.Next())
        total += qr_Divida.FieldByName("VLRDIV").AsFloat();
    qr_Divida.First();
    qr_Divida.EnableControls();
    return total;
}

// The text is the key of the module and has to match the one used in dmHistParc below.
void RegistraModuloHistParc() {
    GaranteModulo<TModuloDados<TdmHistParc>>("TdmHistParc");
}

TdmHistParc& dmHistParc() {
    return ModuloDados<TdmHistParc>("TdmHistParc");
}
