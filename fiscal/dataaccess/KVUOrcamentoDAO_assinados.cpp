// The signed DAV rows of the fiscal files: items and change log joined to their product, grade, unit, tax and
// configuration rows, and the cascade of row checks that decides each record's validity.
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO_comum.h"
#include "fiscal/dataaccess/signatures/KVUAssinaturaSQL.h"
#include "fiscal/dataaccess/signatures/KVUAssinaturaTabela.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUECF.h"

#include <stdexcept>
#include <vector>

using namespace orcamentodao;
using colunas::Inteiro;
using colunas::SomenteT;

namespace {

// CamposItemSQL turns these names into the IOR part of both the fiscal item query and the linked
// item's read, and MontaOrcamentoItem looks the values up by the same names. A name removed here
// disappears from both reads. FLGEST_PAF, NUMCRE, ORICRE and GARANT are appended apart from this
// array.
const char* const ColunasItem[] = {
    "CODFIL", "TIPPED", "NUMPED",    "NUMITE", "FLGEST",     "PROMOC", "FILMAT",    "FILRES",    "CODMAT",    "ATU_EM",
    "ORDITE", "CODTAM", "VLRCUS",    "VLRENT", "VLRITE",     "VLRPGT", "QTDENT",    "QTDITE",    "MONTAR",    "PERIOD",
    "TIPPAR", "CODUSU", "FILFOR",    "FILIVE", "FILPAR",     "FILUSU", "CODFOR",    "CODPAR",    "SEQIVE",    "ENTREG",
    "REPETE", "DIADUR", "NUMIVE",    "PHOISO", "PHOMAR",     "PHOOUT", "PHOTIP",    "RESULT",    "APLICA",    "NUMFOR",
    "CODMUL", "CODCOR", "CODAMB",    "DUMMY",  "SERITE",     "FILRCT", "SEQRCT",    "QTDPRE",    "FILDOU",    "SEQDOU",
    "CODTER", "FILEQP", "SEQEQP",    "OBSERV", "FILORI",     "TIPORI", "NUMORI",    "ITEORI",    "TIPPGT",    "DATINC",
    "PERIPI", "TIPENT", "FLGIVO",    "FILEND", "NUMEND",     "COOVEN", "FLGENC",    "QTDORI",    "CONCLU",    "ASSINA",
    "CODUID", "DESICM", "DESCON",    "ECFVEN", "NUMITE_PAF", "BASICM", "VLRICM",    "BASSUB",    "VLRSUB",    "BASSTC",
    "VLRSTC", "MVAVEN", "TAXICM",    "TAXSUB", "REDICM",     "REDSUB", "ISEICM",    "FILLOT",    "SEQLOT",    "VLRFRE",
    "SUBFRE", "ICMTIP", "DESRAT",    "VLRSEG", "BASIPI",     "VLRIPI", "VLRIPIFRE", "VLRFREORI", "FILILI",    "SEQILI",
    "NUMILI", "VLRABA", "PROSUG",    "CUSPRO", "BASPIS",     "BASCOF", "VLRPIS",    "VLRCOF",    "VLRIRR",    "VLRSOC",
    "VLRCOM", "VLROPE", "VLROPEFIX", "VLRLUC", "PERLUC",     "CUSMAR", "TIPDET",    "SUBTSF",    "PEROPEFIX", "PERMCP",
    "VLRMCP", "PERMCO", "VLRMCO",    "PERENT",
};

// DESCON stays in this list with its sign, while the record gets its discount and surcharge from
// the two columns that DescontoAcrescimoSQL derives.
const char* const ColunasAlteracao[] = {
    "CODTAB", "CODFIL", "TIPPED", "NUMPED", "NUMITE", "TIPLOG", "INDCAN", "FILMAT", "CODMAT", "CODCOR",
    "CODTAM", "QTDITE", "VLRITE", "DESCON", "VLRPGT", "DATOPE", "FILUSU", "CODUSU", "CODUID", "ASSINA",
};

// Discount and surcharge apart, from the signed DESCON.
std::string DescontoAcrescimoSQL(const std::string& pAlias) {
    // A DESCON of -5.00 gives VLRDES 5.00 and VLRACR 0; a DESCON of 3.00 gives VLRDES 0 and VLRACR
    // 3.00. A null satisfies neither comparison, so both columns come out as 0 and at most one of
    // them is ever above zero.
    return "CASE WHEN " + pAlias + ".DESCON < 0 THEN ABS(" + pAlias + ".DESCON) ELSE 0 END AS VLRDES, CASE WHEN " +
           pAlias + ".DESCON > 0 THEN " + pAlias + ".DESCON ELSE 0 END AS VLRACR";
}

// The rows joined to an item or change-log row of alias pAlias; every join but the service tax is inner.
void JoinsProdutoSQL(TLinhasSQL& sql, const std::string& pAlias) {
    const std::string a = pAlias + ".";
    // The branch row itself supplies no output column. It is joined for its state, tax regime and
    // city, which pick the KV_IUF and KV_IMU rows further down, so it has to come before them.
    sql.Add(" INNER JOIN TD_FIL DFIL ON DFIL.CODFIL = " + a + "CODFIL");
    sql.Add(" INNER JOIN KV_PRO PRO ON PRO.FILMAT = " + a + "FILMAT AND PRO.CODMAT = " + a + "CODMAT");
    // Product, colour and size together pick the grade row, which also leads to the unit. As these
    // joins are inner, an item without its grade or unit row drops out of the result instead of
    // coming back incomplete.
    sql.Add(" INNER JOIN KV_GRA GRA ON GRA.FILMAT = " + a + "FILMAT AND GRA.CODMAT = " + a +
            "CODMAT AND GRA.CODCOR = " + a + "CODCOR AND GRA.CODTAM = " + a + "CODTAM");
    sql.Add(" INNER JOIN TD_MED DMED ON GRA.UNIDAD = DMED.CODTAB");
    // State tax depends on the branch as well as on the product: the row must match the branch's
    // state and its regime. A null on either side of an equality never matches, so such an item is
    // not listed.
    sql.Add(" INNER JOIN KV_IUF IUF ON IUF.FILMAT = " + a + "FILMAT AND IUF.CODMAT = " + a +
            "CODMAT AND DFIL.UFLOJA = IUF.ESTADO AND DFIL.REGESP = IUF.REGESP");
    sql.Add(" INNER JOIN TD_ICM ICM ON IUF.RESICM = ICM.CODTAB");
    // City tax stays optional because goods need none. A service without these rows gets rate 0
    // through NVL and tax type '2', and ConfereCascata accepts the absence.
    sql.Add("  LEFT JOIN KV_IMU IMU ON IMU.FILMAT = " + a + "FILMAT AND IMU.CODMAT = " + a +
            "CODMAT AND DFIL.CODCID = IMU.CODCID");
    sql.Add("  LEFT JOIN TD_ISS ISS ON IMU.RESISS = ISS.CODTAB");
    // The cross join repeats each item once for every KV_CFG row, and an empty KV_CFG would leave
    // no items at all. The query therefore relies on that table holding a single row.
    sql.Add(" CROSS JOIN KV_CFG CFG");
}

// The product, unit, computed tax and configuration columns of both queries.
const char* const ColunasProdutoSQL =
    "GRA.REFPRO, GRA.CODFIS, GRA.SEQUEN AS GRASEQUEN, PRO.DESMAT, PRO.ESPMAT, PRO.TIPPRO, PRO.CODFPS, DMED.UNIMED, "
    "DMED.DESMED, DMED.MEDATI, "
    "CASE WHEN PRO.TIPPRO = 0 THEN"
    " CASE WHEN IUF.SUBTRI = '0' AND ICM.RESICM > 0 THEN '0' WHEN IUF.SUBTRI = '1' THEN '1'"
    " WHEN IUF.SUBTRI IN ('2', '4') THEN '2' WHEN IUF.SUBTRI = '3' THEN '3' ELSE '2' END"
    " ELSE CASE WHEN NVL(ISS.RESISS, 0) > 0 THEN '0' ELSE '2' END END AS TIPTRI, "
    "CASE WHEN PRO.TIPPRO = 0 THEN"
    " CASE WHEN IUF.SUBTRI = '0' AND ICM.RESICM > 0 THEN ICM.RESICM ELSE 0 END"
    " ELSE NVL(ISS.RESISS, 0) END AS PERICM, "
    "CFG.CKPAPREDEC, 4 AS CKPAQTDDEC";

// A signed row of the query: its alias, its table and the name its signature column has in the table.
struct TLinhaAssinada {
    // The alias also prefixes the column names. For ORC the query yields ORCASSINA for the
    // signature, ORC plus the field name for each checked column, and UID_ORC plus the column name
    // for the access row. Confere and LeAcesso rebuild these same names, so both sides must change
    // together.
    const char* Alias;
    const char* Tabela;
    const char* Assinatura;
};

constexpr TLinhaAssinada LinhaORC{"ORC", "KV_ORC", "ASSINA"};
constexpr TLinhaAssinada LinhaIOR{"IOR", "KV_IOR", "ASSINA"};
constexpr TLinhaAssinada LinhaLIOR{"LIOR", "TL_IOR_PAF", "ASSINA"};
constexpr TLinhaAssinada LinhaPRO{"PRO", "KV_PRO", "ASSINA"};
constexpr TLinhaAssinada LinhaGRA{"GRA", "KV_GRA", "ASSINA"};
constexpr TLinhaAssinada LinhaDMED{"DMED", "TD_MED", "ASSINA"};
// KV_CFG keeps the signature in a column of another name, yet Confere looks it up as CFGASSINA
// like the others. The differing name matters only while the select list is built.
constexpr TLinhaAssinada LinhaCFG{"CFG", "KV_CFG", "FISCORA_ASSINA"};
constexpr TLinhaAssinada LinhaIUF{"IUF", "KV_IUF", "ASSINA"};
constexpr TLinhaAssinada LinhaICM{"ICM", "TD_ICM", "ASSINA"};
constexpr TLinhaAssinada LinhaIMU{"IMU", "KV_IMU", "ASSINA"};
constexpr TLinhaAssinada LinhaISS{"ISS", "TD_ISS", "ASSINA"};
// The customer and printer rows are checked just for the header, in MontaOrcamentoFiscal, so they
// are left out of LinhasProduto and the item and change-log queries do not select them.
constexpr TLinhaAssinada LinhaCLI{"CLI", "KV_CLI", "ASSINA"};
constexpr TLinhaAssinada LinhaDECF{"DECF", "TD_ECF", "ASSINA"};

// The rows the item and change-log checks read, besides the item or change row itself.
constexpr TLinhaAssinada LinhasProduto[] = {LinhaPRO, LinhaGRA, LinhaDMED, LinhaIUF,
                                            LinhaICM, LinhaIMU, LinhaISS,  LinhaCFG};

const TTabelaAssinada& Tabela(const TLinhaAssinada& pLinha) {
    const TTabelaAssinada* t = TabelaAssinada(pLinha.Tabela);
    // A table without a signature definition is a programming error, not a data error, so it
    // raises instead of marking a record invalid. Since the SQL builders also call this, the error
    // can appear before a query runs.
    if (!t)
        throw std::logic_error(std::string("tabela sem assinatura: ") + pLinha.Tabela);
    return *t;
}

// The signature, the access row and the checked columns of a row, each named alias + column
// (pPular: a checked column the query already names that way).
std::string ColunasConferidasSQL(const TLinhaAssinada& pLinha, const char* pPular = nullptr) {
    const std::string alias = pLinha.Alias;
    // Every column added in the loop ends with a comma, so blocks for several rows can be joined
    // as they are. The caller must remove the last comma with pop_back before adding the FROM
    // line.
    std::string sql = CampoAssinaturaSQL(alias, pLinha.Assinatura, false) +
                      CampoAssinaturaSQL("UID_" + alias, "ASSINA", false) + CamposUidSQL("UID_" + alias, false);
    // The column list comes from the same field table that Confere walks, so a field added to a
    // table's definition is selected and checked without further edits. Skipping pPular avoids two
    // columns with one name, as with ORCPED_EM, which the item and change-log queries already
    // select.
    for (const TCampoAssinado& campo : Tabela(pLinha).Campos)
        if (!pPular || std::string_view(campo.Nome) != pPular)
            sql += " " + alias + "." + campo.Nome + " AS " + alias + campo.Nome + ",";
    return sql;
}

// The access row is the KV_ or TD_ row's companion, joined under UID_ plus the alias. Its values
// go into the check together with the row's own signature, so pAlias must arrive with the UID_
// prefix.
TAcessoAssinatura LeAcesso(const TColunasConsulta& c, const std::string& pAlias) {
    TAcessoAssinatura a;
    a.CodUid = Inteiro(c[pAlias + "CODUID"]);
    a.UserOs = c[pAlias + "USEROS"].AsString();
    a.DatOpe = c[pAlias + "DATOPE"].AsDateTime();
    a.NomMaq = c[pAlias + "NOMMAQ"].AsString();
    a.VerBas = Inteiro(c[pAlias + "VERBAS"]);
    a.VerSis = c[pAlias + "VERSIS"].AsString();
    a.NomSis = c[pAlias + "NOMSIS"].AsString();
    a.SessionId = Inteiro(c[pAlias + "SESSION_ID"]);
    a.CodEmp = c[pAlias + "CODEMP"].AsString();
    a.Assina = c[pAlias + "ASSINA"].AsString();
    return a;
}

// The row check of the table over the aliased columns of the current row.
bool Confere(const TColunasConsulta& c, const TLinhaAssinada& pLinha) {
    const TTabelaAssinada& tabela = Tabela(pLinha);
    const std::string alias = pLinha.Alias;
    std::vector<std::string> textos;
    // Text values enter valores as views of the strings held in textos. Reserving room for every
    // field keeps textos from reallocating during the loop; a reallocation would move the strings
    // and could leave earlier views dangling.
    textos.reserve(tabela.Campos.size());
    std::vector<TValorAssinado> valores;
    valores.reserve(tabela.Campos.size());
    // One value is added per field, in the order of the table's definition. The check receives
    // values without names, so skipping or reordering a field here would pair values with the
    // wrong fields.
    for (const TCampoAssinado& campo : tabela.Campos) {
        const TDbField* f = c.Busca(alias + campo.Nome);
        // The header list names the header's date without its underscore.
        if (!f && std::string_view(campo.Nome) == "PED_EM")
            f = c.Busca(alias + "PEDEM");
        // Both optional look-ups have failed by now, so the column is requested by its regular
        // name through the indexing operator. That yields a reference, so the switch never works
        // on a null pointer.
        if (!f)
            f = &c[alias + campo.Nome];
        switch (campo.Forma) {
        case TFormaAssinatura::Texto:
            textos.push_back(f->AsString());
            valores.emplace_back(std::string_view(textos.back()));
            break;
        case TFormaAssinatura::Inteiro:
            valores.emplace_back(std::int64_t{Inteiro(*f)});
            break;
        case TFormaAssinatura::Inteiro64:
            // The number is read from its text so that values beyond 32 bits survive. Null, blank
            // or unreadable text counts as 0, and surrounding spaces are ignored: " 123 " gives
            // 123.
            valores.emplace_back(f->IsNull() ? std::int64_t{0} : StrToInt64Def(Trim(f->Text()), 0));
            break;
        case TFormaAssinatura::DataHora:
            valores.emplace_back(f->AsDateTime());
            break;
        case TFormaAssinatura::Valor:
            valores.emplace_back(f->AsFloat());
            break;
        }
    }
    return ConfereAssinaturaTabela(tabela, LeAcesso(c, "UID_" + alias), c[alias + "ASSINA"].AsString(), valores);
}

bool Vazio(const TColunasConsulta& c, const std::string& pColuna) {
    // A column the query does not carry and a column with blank text give the same answer. The
    // callers use this to tell an optional row that was not joined from one that is present but
    // fails its check.
    const TDbField* f = c.Busca(pColuna);
    return !f || Trim(f->Text()).empty();
}

// The cascade of an item or change row: the header, the row itself, product, grade, unit and configuration,
// then the state tax and rate of goods or the city tax and rate of services. The first failure decides.
bool ConfereCascata(const TColunasConsulta& c, const TLinhaAssinada& pLinha) {
    // pLinha is the one row that differs between callers: IOR for an item, LIOR for a change-log
    // entry. The loop stops at the first failure, so later rows are not checked.
    for (const TLinhaAssinada* linha : {&LinhaORC, &pLinha, &LinhaPRO, &LinhaGRA, &LinhaDMED, &LinhaCFG})
        if (!Confere(c, *linha))
            return false;
    // Goods return here, so the city tax rows never affect them. A service, in turn, skips the
    // state tax checks, although its KV_IUF and TD_ICM rows must still exist for the inner joins
    // to return it.
    if (c["TIPPRO"].AsString() == "0")
        return Confere(c, LinhaIUF) && Confere(c, LinhaICM);
    // A missing KV_IMU row cannot pass its check, so failure counts only when IMUFILMAT shows that
    // a row was joined. A service in a city without tax rows has both IMUFILMAT and ISSCODTAB
    // blank and stays valid.
    if (!Confere(c, LinhaIMU) && !Vazio(c, "IMUFILMAT"))
        return false;
    return Confere(c, LinhaISS) || Vazio(c, "ISSCODTAB");
}

// The product columns the signed queries add, each only when present.
void LeProdutoExtras(TProdutoServico& p, const TColunasConsulta& c) {
    // Optional look-ups let one reader serve queries with different columns. The linked item's
    // query has no CODFPS, PERICM or TIPTRI, so those fields keep the values the product already
    // had.
    if (const TDbField* f = c.Busca("CODFIS"))
        p.CodigoFiscal = f->AsString();
    if (const TDbField* f = c.Busca("CODFPS"))
        p.CodFps = TEnum::TipoItemFromStr(f->AsString());
    if (const TDbField* f = c.Busca("ESPMAT"))
        p.Espmat = f->AsString();
    if (const TDbField* f = c.Busca("DESMAT"))
        p.Desmat = f->AsString();
    if (const TDbField* f = c.Busca("REFPRO"))
        p.RefPro = f->AsString();
    // The query computes rate and tax type together. Goods with SUBTRI '0' and a rate of 18 give
    // PERICM 18 and TIPTRI '0'; with a rate of 0 they give 0 and '2'. With SUBTRI '1' the type is
    // '1' and PERICM is 0 whatever rate the tax row holds.
    if (const TDbField* f = c.Busca("PERICM"))
        p.PerIcm = f->AsCurrency();
    if (const TDbField* f = c.Busca("TIPTRI"))
        p.TipoTributacao = TEnum::TipoTributacaoFromStr(f->AsString());
    // The test is for the column, not for a value in it. A linked item without a unit row
    // therefore still gets a new TMedida, which replaces the one the product had.
    if (const TDbField* f = c.Busca("UNIMED")) {
        auto medida = std::make_shared<TMedida>(f->AsString());
        if (const TDbField* d = c.Busca("DESMED"))
            medida->Desmed = d->AsString();
        if (const TDbField* m = c.Busca("MEDATI"))
            medida->Medati = SomenteT(*m);
        p.Medida = std::move(medida);
    }
}

void LeProduto(TProdutoServico& p, const TColunasConsulta& c) {
    p.Filmat = c["FILMAT"].AsString();
    // The product key is made from the grade's sequence number, not from CODMAT, so two sizes of
    // one material that have their own grade sequences get different keys.
    p.Chave = TProdutoServicoHelper::MontaChave(p.Filmat, c["GRASEQUEN"].AsString());
    p.Codmat = c["CODMAT"].AsString();
    p.Codcor = Inteiro(c["CODCOR"]);
    p.Codtam = Inteiro(c["CODTAM"]);
    LeProdutoExtras(p, c);
}

template <class T> void LeDecimais(T& r, const TColunasConsulta& c) {
    // The price decimals come from the configuration row, while the quantity decimals are the
    // constant 4 in each query, the same number of places Quantidade uses.
    if (const TDbField* f = c.Busca("CKPAPREDEC"))
        r.CasasDecimaisValor = Inteiro(*f);
    if (const TDbField* f = c.Busca("CKPAQTDDEC"))
        r.CasasDecimaisQuantidade = Inteiro(*f);
}

Currency Quantidade(const TDbField& f) {
    // Rounding the floating-point value to four places first removes binary noise before the
    // conversion: 0.30000000000000004 becomes 0.3. The change log reads its quantity directly as
    // Currency instead.
    return Currency(ArredondaValor(f.AsFloat(), 4));
}

// A header of its own for a row read without one.
std::shared_ptr<TOrcamento> CabecalhoDaLinha(const TColunasConsulta& c) {
    // Only the key fields are filled, so date, customer and payments must not be expected from
    // this header. It is created shared because the item it is handed to is the one that keeps it
    // alive.
    auto orcamento = std::make_shared<TOrcamento>();
    orcamento->Filial = c["CODFIL"].AsString();
    const std::string tipo = c["TIPPED"].AsString();
    orcamento->TipoPedido = TEnum::TipoPedidoFromStr(tipo);
    orcamento->SetNumeroPedido(c["NUMPED"].AsString());
    orcamento->Chave = TOrcamentoHelper::MontaChave(orcamento->Filial, tipo, c["NUMPED"].AsString());
    // No signature is checked for this header; the flag is simply set, so it says nothing about
    // the stored KV_ORC row.
    orcamento->RegistroValido = true;
    return orcamento;
}

} // namespace

std::string TOrcamentoDAO::CamposItemSQL() {
    // FLGEST_PAF falls back to FLGEST when null: a null with FLGEST 'T' reads as 'T'. The plain
    // FLGEST is still selected beside it.
    return ListaSQL("IOR", ColunasItem) + ", NVL(IOR.FLGEST_PAF, IOR.FLGEST) AS FLGEST_PAF, " +
           DescontoAcrescimoSQL("IOR") + ", IOR.NUMCRE, IOR.ORICRE, IOR.GARANT";
}

std::string TOrcamentoDAO::CamposAlteracaoSQL() {
    return ListaSQL("LIOR", ColunasAlteracao) + ", " + DescontoAcrescimoSQL("LIOR") + ", LIOR.NUMCRE, LIOR.ORICRE";
}

std::string TOrcamentoDAO::SqlCarregaItensOrcamento(bool pComAssinaturas, bool pUmItem) {
    TLinhasSQL sql;
    sql.Add("SELECT " + CamposItemSQL() + ", ORC.NUMPED_PAF, ORC.PED_EM AS ORCPED_EM, " + ColunasProdutoSQL);
    if (pComAssinaturas) {
        // The header's PED_EM is skipped because the select list above already names it ORCPED_EM,
        // with or without signatures.
        std::string conferidas = ColunasConferidasSQL(LinhaORC, "PED_EM") + ColunasConferidasSQL(LinhaIOR);
        for (const TLinhaAssinada& linha : LinhasProduto)
            conferidas += ColunasConferidasSQL(linha);
        conferidas.pop_back();
        sql.Add(", " + conferidas);
    }
    sql.Add("  FROM KV_ORC ORC");
    sql.Add(" INNER JOIN KV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = "
            "ORC.NUMPED");
    JoinsProdutoSQL(sql, "IOR");
    if (pComAssinaturas) {
        // Each UID_ column selected above needs its access row joined here. The two lists have to
        // cover the same rows, ORC, IOR and LinhasProduto, or the statement would name an alias
        // that is not joined.
        sql.Add(JoinUidSQL("ORC", "CODUID") + JoinUidSQL("IOR", "CODUID"));
        for (const TLinhaAssinada& linha : LinhasProduto)
            sql.Add(JoinUidSQL(linha.Alias, "CODUID"));
    }
    sql.Add(" WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED");
    sql.Add("   AND IOR.NUMITE = :NUMITE", pUmItem);
    sql.Add(" ORDER BY IOR.NUMITE_PAF");
    return sql.Texto;
}

std::unique_ptr<TKorvelList<TOrcamentoItem>>
TOrcamentoDAO::CarregaItensOrcamento(const std::string& pFilial, TEnumTipoPedido pTipoPedido, bool pComAssinaturas,
                                     TOrcamento* pOrcamento, int pNumeroItem, const std::string& pNumeroPedido,
                                     TConsultasReusadas* pReuso) {
    // The first index is for signatures, the second for a single item. All four texts are built on
    // the first call, so a table without a signature definition raises even when an unsigned read
    // was requested; the next call then tries the build again.
    static const std::string textos[2][2] = {
        {SqlCarregaItensOrcamento(false, false), SqlCarregaItensOrcamento(false, true)},
        {SqlCarregaItensOrcamento(true, false), SqlCarregaItensOrcamento(true, true)}};
    TConsultaReusada propria;
    // Within a list, the caller's query is reused from one DAV to the next. A single read uses the
    // local one, which is released on return, so nothing read from it may outlive this method
    // except the built records.
    TConsultaReusada& consulta = pReuso ? pReuso->Itens : propria;
    // An item number of 0 or below selects the text without the NUMITE filter and reads the whole
    // DAV.
    const TColunasConsulta* colunas = consulta.Abre(FDB, textos[pComAssinaturas][pNumeroItem > 0], [&](TSqlAdd& sql) {
        sql.SetParam("CODFIL", pFilial);
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pTipoPedido));
        sql.SetParam("NUMPED", pNumeroPedido);
        sql.SetParam("NUMITE", pNumeroItem);
    });
    if (!colunas)
        return nullptr;
    TDbQuery& q = colunas->Query();
    auto itens = std::make_unique<TKorvelList<TOrcamentoItem>>();
    for (; !q.Eof(); q.Next())
        itens->Add(MontaOrcamentoItem(*colunas, pOrcamento));
    return itens;
}

std::unique_ptr<TOrcamentoItem> TOrcamentoDAO::MontaOrcamentoItem(const TColunasConsulta& pQuery,
                                                                  TOrcamento* pOrcamento) {
    const TColunasConsulta& c = pQuery;
    // With a header given, the item refers to the caller's object, which must outlive it. Without
    // one, every row builds its own header, even when several rows belong to the same DAV.
    auto item = pOrcamento ? std::make_unique<TOrcamentoItem>(pOrcamento, true, true)
                           : std::make_unique<TOrcamentoItem>(CabecalhoDaLinha(c), true, true);
    LeItemComum(*item, c);
    item->OrdemItem = Inteiro(c["ORDITE"]);
    item->QtdItem = Quantidade(c["QTDITE"]);
    item->QtdEntregue = Quantidade(c["QTDENT"]);
    item->QtdOrigem = Quantidade(c["QTDORI"]);
    item->Encomendado = SomenteT(c["FLGENC"]);
    item->Concluido = SomenteT(c["CONCLU"]);
    item->ProdutoSugerido = SomenteT(c["PROSUG"]);
    LeProdutoExtras(*item->ProdutoServico(), c);
    LeOrigemInformada(*item, c);
    item->UsuarioID()->Codigo = Inteiro(c["CODUID"]);
    item->ContadorRequisicaoExterna = c["NUMCRE"].AsString();
    item->OrigemRequisicaoExterna = TEnum::OrigemRequisicaoExternaFromStr(c["ORICRE"].AsString());
    LeDecimais(*item, c);
    // The presence of this column marks a signed query. Unsigned reads, including the linked
    // item's, carry no data for the cascade and leave RegistroValido as the item's construction
    // set it.
    if (c.Tem("UID_ORCCODEMP"))
        item->RegistroValido = ConfereCascata(c, LinhaIOR);
    return item;
}

std::string TOrcamentoDAO::SqlCarregaAlteracoesOrcamento() {
    TLinhasSQL sql;
    std::string conferidas = ColunasConferidasSQL(LinhaORC, "PED_EM") + ColunasConferidasSQL(LinhaLIOR);
    for (const TLinhaAssinada& linha : LinhasProduto)
        conferidas += ColunasConferidasSQL(linha);
    conferidas.pop_back();
    sql.Add("SELECT " + CamposAlteracaoSQL() + ", ORC.NUMPED_PAF, ORC.PED_EM AS ORCPED_EM, " + ColunasProdutoSQL +
            ", " + conferidas);
    sql.Add("  FROM TL_IOR_PAF LIOR");
    // The change log is tied to its header and not to KV_IOR, so entries of an item that no longer
    // has a row are still listed.
    sql.Add(" INNER JOIN KV_ORC ORC ON ORC.CODFIL = LIOR.CODFIL AND ORC.TIPPED = LIOR.TIPPED AND ORC.NUMPED = "
            "LIOR.NUMPED");
    JoinsProdutoSQL(sql, "LIOR");
    sql.Add(JoinUidSQL("ORC", "CODUID") + JoinUidSQL("LIOR", "CODUID"));
    for (const TLinhaAssinada& linha : LinhasProduto)
        sql.Add(JoinUidSQL(linha.Alias, "CODUID"));
    sql.Add(" WHERE LIOR.CODFIL = :CODFIL AND LIOR.TIPPED = :TIPPED AND LIOR.NUMPED = :NUMPED");
    // Several entries of one item have no defined order among themselves; a caller that needs them
    // by time has to sort by the entry's date.
    sql.Add(" ORDER BY LIOR.NUMITE");
    return sql.Texto;
}

std::unique_ptr<TKorvelList<TOrcamentoAlteracao>>
TOrcamentoDAO::CarregaAlteracoesOrcamento(const std::string& pFilial, TEnumTipoPedido pTipoPedido,
                                          TOrcamento& pOrcamento, const std::string& pNumeroPedido,
                                          TConsultasReusadas* pReuso) {
    static const std::string texto = SqlCarregaAlteracoesOrcamento();
    TConsultaReusada propria;
    TConsultaReusada& consulta = pReuso ? pReuso->Alteracoes : propria;
    const TColunasConsulta* colunas = consulta.Abre(FDB, texto, [&](TSqlAdd& sql) {
        sql.SetParam("CODFIL", pFilial);
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pTipoPedido));
        sql.SetParam("NUMPED", pNumeroPedido);
    });
    if (!colunas)
        return nullptr;
    TDbQuery& q = colunas->Query();
    auto alteracoes = std::make_unique<TKorvelList<TOrcamentoAlteracao>>();
    for (; !q.Eof(); q.Next())
        alteracoes->Add(MontaOrcamentoAlteracao(*colunas, pOrcamento));
    return alteracoes;
}

std::unique_ptr<TOrcamentoAlteracao> TOrcamentoDAO::MontaOrcamentoAlteracao(const TColunasConsulta& pQuery,
                                                                            TOrcamento& pOrcamento) {
    const TColunasConsulta& c = pQuery;
    auto a = std::make_unique<TOrcamentoAlteracao>(&pOrcamento);
    a->NumeroItem = Inteiro(c["NUMITE"]);
    a->Data = c["DATOPE"].AsDateTime();
    a->TipoLog = TEnum::TipoLogDAVFromStr(c["TIPLOG"].AsString());
    a->ValorUnitario = c["VLRITE"].AsCurrency();
    a->Quantidade = c["QTDITE"].AsCurrency();
    a->ValorTotal = c["VLRPGT"].AsCurrency();
    a->ValorDesconto = c["VLRDES"].AsCurrency();
    a->ValorAcrescimo = c["VLRACR"].AsCurrency();
    a->Cancelado = SomenteT(c["INDCAN"]);
    a->ProdutoServico = std::make_unique<TProdutoServico>();
    LeProduto(*a->ProdutoServico, c);
    a->Usuario = std::make_unique<TUsuario>(TUsuarioHelper::MontaChave(c["FILUSU"].AsString(), c["CODUSU"].AsString()));
    a->Assinatura = c["ASSINA"].AsString();
    a->ContadorRequisicaoExterna = c["NUMCRE"].AsString();
    a->OrigemRequisicaoExterna = TEnum::OrigemRequisicaoExternaFromStr(c["ORICRE"].AsString());
    LeDecimais(*a, c);
    // The change-log row takes the item's place in the cascade. The current KV_IOR row is not
    // consulted, so an entry's validity does not depend on it.
    if (c.Tem("UID_ORCCODEMP"))
        a->RegistroValido = ConfereCascata(c, LinhaLIOR);
    return a;
}

void TOrcamentoDAO::MontaOrcamentoFiscal(TOrcamento& pOrcamento, const TColunasConsulta& pQuery, bool pCarregaItens,
                                         bool pCarregaAlteracoes, TConsultasReusadas* pReuso) {
    const TColunasConsulta& c = pQuery;
    // These three blocks test whether the query has the columns, not whether the row has a
    // printer, sale or customer. With the columns present but blank, the blank values are still
    // written to the record.
    if (c.Tem("DECFFILECF")) {
        TECF& ecf = *pOrcamento.ECFImpressao();
        ecf.Filial = c["DECFFILECF"].AsString();
        ecf.Numero = c["DECFNUMECF"].AsString();
        ecf.Chave = TECFHelper::MontaChave(ecf.Filial, ecf.Numero);
        ecf.NumeroFabricacao = c["DECFSERECF"].AsString();
        ecf.MFAdicional = c["DECFECFMFA"].AsString();
        ecf.Tipo = c["DECFECFTIP"].AsString();
        ecf.SetMarca(c["DECFMARECF"].AsString());
        ecf.Modelo = c["DECFMODECF"].AsString();
    }
    if (c.Tem("IORCOOVEN")) {
        pOrcamento.COOVendaDAV = c["IORCOOVEN"].AsString();
        pOrcamento.NumeroECFVendaDAV = c["IORECFVEN"].AsString();
    }
    // Unlike the first item and the printer, the customer gets no exemption when blank: its check
    // must pass for the DAV to be valid.
    if (c.Tem("CLIFILCLI")) {
        TParceiro& cliente = *pOrcamento.ParceiroCliente();
        cliente.FilCli = c["CLIFILCLI"].AsString();
        cliente.CodCli = c["CLICODCLI"].AsString();
        cliente.Chave = TParceiroHelper::MontaChave(cliente.FilCli, cliente.CodCli);
        cliente.RazaoSocial = c["CLINOMCLI"].AsString();
        cliente.NomeFantasia = c["CLIULTNOM"].AsString();
        cliente.UltNom = cliente.NomeFantasia;
        cliente.Documento = c["CLINUMDOC"].AsString();
        cliente.TipoPessoa = TEnum::TipoParceiroFromInt(Inteiro(c["CLIFLGTIP"]));
    }

    // A failing header check decides at once; the first item and the printer count only when the row has them.
    pOrcamento.RegistroValido = Confere(c, LinhaORC) && Confere(c, LinhaCLI) &&
                                (Vazio(c, "IORCODFIL") || Confere(c, LinhaIOR)) &&
                                (Vazio(c, "DECFFILECF") || Confere(c, LinhaDECF));

    const std::string numero = pOrcamento.NumeroPedido();
    if (pCarregaItens) {
        auto itens =
            CarregaItensOrcamento(pOrcamento.Filial, pOrcamento.TipoPedido, true, &pOrcamento, 0, numero, pReuso);
        // A DAV without items receives an empty list, because the loader returns null in that
        // case. When the flag is off, the header's list is left untouched. Item validity stays on
        // each item and is not merged into the header's flag, which was decided before this point.
        pOrcamento.SetObjItens(itens ? std::move(itens) : std::make_unique<TKorvelList<TOrcamentoItem>>());
    }
    if (pCarregaAlteracoes) {
        auto alteracoes =
            CarregaAlteracoesOrcamento(pOrcamento.Filial, pOrcamento.TipoPedido, pOrcamento, numero, pReuso);
        pOrcamento.SetObjAlteracoes(alteracoes ? std::move(alteracoes)
                                               : std::make_unique<TKorvelList<TOrcamentoAlteracao>>());
    }
}

std::unique_ptr<TOrcamentoItem> TOrcamentoDAO::CarregaItemVinculado(const std::string& pFilial,
                                                                    TEnumTipoPedido pTipoPedido,
                                                                    const std::string& pNumeroPedido, int pNumeroItem) {
    // The row of the sold item itself decides: an item whose product lacks a tax, unit or grade row is still
    // found, so that a partial sale always splits. The fiscal files keep their inner joins.
    static const std::string texto = [] {
        TLinhasSQL sql;
        sql.Add("SELECT " + CamposItemSQL() +
                ", GRA.SEQUEN AS GRASEQUEN, GRA.REFPRO, GRA.CODFIS, PRO.DESMAT, PRO.ESPMAT, DMED.UNIMED, "
                "DMED.DESMED, DMED.MEDATI, NVL(CFG.CKPAPREDEC, 2) AS CKPAPREDEC, 4 AS CKPAQTDDEC");
        sql.Add("  FROM KV_IOR IOR");
        sql.Add("  LEFT JOIN KV_PRO PRO ON PRO.FILMAT = IOR.FILMAT AND PRO.CODMAT = IOR.CODMAT");
        sql.Add("  LEFT JOIN KV_GRA GRA ON GRA.FILMAT = IOR.FILMAT AND GRA.CODMAT = IOR.CODMAT AND GRA.CODCOR = "
                "IOR.CODCOR AND GRA.CODTAM = IOR.CODTAM");
        sql.Add("  LEFT JOIN TD_MED DMED ON GRA.UNIDAD = DMED.CODTAB");
        // Joining on a condition that is always true keeps the item even when KV_CFG is empty,
        // where a cross join would return nothing. The NVL in the select list then supplies 2
        // price decimals.
        sql.Add("  LEFT JOIN KV_CFG CFG ON 1 = 1");
        sql.Add(" WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IOR.NUMITE = "
                ":NUMITE");
        return sql.Texto;
    }();
    // Kept by the DAO: its fields and column look-ups are made once.
    if (!FItemVinculado)
        FItemVinculado = std::make_unique<TConsultaReusada>();
    const TColunasConsulta* colunas = FItemVinculado->Abre(FDB, texto, [&](TSqlAdd& sql) {
        sql.SetParam("CODFIL", pFilial);
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pTipoPedido));
        sql.SetParam("NUMPED", pNumeroPedido);
        sql.SetParam("NUMITE", pNumeroItem);
    });
    // Only the current row is read, since the four bound values identify one item. The null header
    // makes the item carry its own, so the result does not depend on a DAV loaded elsewhere.
    return colunas ? MontaOrcamentoItem(*colunas, nullptr) : nullptr;
}
