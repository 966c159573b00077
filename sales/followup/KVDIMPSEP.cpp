/*
 * Finds the open separation rows, those with FLGEST 'A', from two sources joined by a union: items
 * already on an invoice and items still on a DAV. A search runs in steps: ValidaFiltros reports
 * what the checked groups lack, MontaPesquisa turns the same filter structure into the text and
 * parameters of qr_ivo, and the caller then opens that query. CriaSeparacao runs the
 * CRIA_SEPARACAO procedure on the same connection. Methods that touch the database go through
 * Conexao first, which attaches the closed queries to the connection in force.
 */
#include "sales/followup/KVDIMPSEP.h"

#include "platform/data/TField.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/base/KVUFuncoes.h"

#include <memory>

namespace {

// The columns of one branch of the union, in the result's order.
const std::string kRamoNota =
    "SELECT IVO.FLGEST, IPR.REFPRO, IPR.NOMPRO, CLI.NOMCLI,"
    " QTD_A_SEPARAR(IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE, IVO.FILPED, IVO.TIPPED, IVO.NUMPED, IVO.NUMITE) AS QTDSEP,"
    " 'NF ' || VEN.CODFIL || '/' || TRIM(VEN.CODSER) || '-' || TRIM(VEN.NUMNOT) AS DOCUME,"
    " CAST(NULL AS VARCHAR(3)) AS FILORC, CAST(NULL AS VARCHAR(10)) AS NUMORC,"
    " VEN.CODFIL AS FILVEN, VEN.CODSER AS SERVEN, VEN.NUMNOT AS DOCVEN, VEN.NUMECF AS ECFVEN,"
    " IPR.CLASS1, IPR.CLASS2, IPR.CLASS3, IPR.CLASS4, IOR.TIPENT, IPR.DEPART, CLI.FILCLI, CLI.CODCLI, CLI.ULTNOM,"
    " IVE.VEN_DATHOR AS DATTAB\n"
    "  FROM KV_IVO IVO\n"
    "  JOIN KV_IVE IVE ON IVE.CODFIL = IVO.FILIVE AND IVE.SEQUEN = IVO.SEQIVE AND IVE.NUMITE = IVO.NUMIVE\n"
    "  JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN\n"
    "  JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT AND IPR.CODCOR = IVE.CODCOR"
    " AND IPR.CODTAM = IVE.CODTAM\n"
    "  JOIN KV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI\n"
    "  LEFT JOIN KV_IOR IOR ON IOR.FILIVE = IVO.FILIVE AND IOR.SEQIVE = IVO.SEQIVE AND IOR.NUMIVE = IVO.NUMIVE\n"
    " WHERE IVO.FLGEST = 'A'";

// UNION ALL matches columns by position, so this list must keep the order and types of kRamoNota;
// the typed NULLs hold the places of the invoice columns, as the other branch does for the DAV
// columns. Because a comparison with NULL is not true, a filter on FILVEN or DOCVEN leaves only
// invoice rows and one on FILORC or NUMORC only DAV rows. DOCUME reads like 'PED 001/123'.
const std::string kRamoDav =
    "SELECT IVO.FLGEST, IPR.REFPRO, IPR.NOMPRO, CLI.NOMCLI,"
    " QTD_A_SEPARAR(IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE, IVO.FILPED, IVO.TIPPED, IVO.NUMPED, IVO.NUMITE) AS QTDSEP,"
    " 'PED ' || ORC.CODFIL || '/' || ORC.NUMPED AS DOCUME, ORC.CODFIL AS FILORC, ORC.NUMPED AS NUMORC,"
    " CAST(NULL AS VARCHAR(3)) AS FILVEN, CAST(NULL AS VARCHAR(5)) AS SERVEN, CAST(NULL AS VARCHAR(10)) AS DOCVEN,"
    " CAST(NULL AS VARCHAR(3)) AS ECFVEN,"
    " IPR.CLASS1, IPR.CLASS2, IPR.CLASS3, IPR.CLASS4, IOR.TIPENT, IPR.DEPART, CLI.FILCLI, CLI.CODCLI, CLI.ULTNOM,"
    " IOR.DATINC AS DATTAB\n"
    "  FROM KV_IVO IVO\n"
    "  JOIN KV_IOR IOR ON IOR.CODFIL = IVO.FILPED AND IOR.TIPPED = IVO.TIPPED AND IOR.NUMPED = IVO.NUMPED"
    " AND IOR.NUMITE = IVO.NUMITE\n"
    "  JOIN KV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.NUMPED = IOR.NUMPED AND ORC.TIPPED = IOR.TIPPED\n"
    "  JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR"
    " AND IPR.CODTAM = IOR.CODTAM\n"
    "  JOIN KV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI\n"
    " WHERE IVO.FLGEST = 'A'"
    // a cancelled item, or an item of a cancelled DAV, is never separated
    " AND COALESCE(IOR.FLGEST, 'A') <> 'C' AND COALESCE(ORC.FLGEST, 'A') <> 'C'";

} // namespace

// Collects every problem instead of stopping at the first, so the user sees them in one message.
// An unchecked group is not looked at, even when its fields hold text.
std::string ValidaFiltros(const TFiltrosIMPSEP& f, const std::array<std::string, 4>& pNomesClasse) {
    std::string aviso;
    // Captures aviso by reference, so each call appends its line to the one text that is returned.
    auto falta = [&aviso](bool pFalta, const std::string& pLinha) {
        if (pFalta)
            aviso += pLinha + "\n";
    };
    if (f.Orcamento) {
        falta(IsBlank(f.FilOrc), "Informe a filial do Orçamento!");
        falta(IsBlank(f.NumOrc), "Informe o número do Orçamento!");
    }
    if (f.Nota) {
        falta(IsBlank(f.FilDoc), "Informe a filial da Nota Fiscal!");
        falta(IsBlank(f.SerDoc), "Informe a série  da Nota Fiscal!");
        falta(IsBlank(f.EcfDoc), "Informe o número do ECF da Nota Fiscal!");
        falta(IsBlank(f.NumDoc), "Informe o número da Nota Fiscal!");
    }
    if (f.Parceiro) {
        falta(IsBlank(f.FilPar), "Informe a filial do Parceiro!");
        falta(IsBlank(f.CodPar), "Informe o código do Parceiro!");
    }
    // A TDateTime of 0 stands for a date that was not filled in.
    if (f.Periodo) {
        falta(f.DatIni.Val == 0, "Informe a Data Inicial!");
        falta(f.DatFim.Val == 0, "Informe a Data Final!");
    }
    // The message uses the company's own name for the level: with "Grupo" as the second name, an
    // empty second code gives "Informe Grupo!".
    for (size_t i = 0; i < 4; ++i)
        if (f.Classe[i])
            falta(IsBlank(f.CodClasse[i]), "Informe " + pNomesClasse[i] + "!");
    if (f.Departamento)
        falta(IsBlank(f.CodDepartamento), "Informe o departamento!");
    if (f.TipoEntrega)
        falta(IsBlank(f.CodTipoEntrega), "Informe o tipo de entrega!");
    return aviso;
}

// A null pConexao is allowed and only stored; no connection is looked up here, so the module can
// be built before the main window exists.
TdmIMPSEP::TdmIMPSEP(TDbConnection* pConexao) : conexao_(pConexao) {
    qr_cfg.Name = "qr_cfg";
    qr_par.Name = "qr_par";
    qr_ivo.Name = "qr_ivo";
    qr_cfg.SQL().SetText("SELECT CLASS1, CLASS2, CLASS3, CLASS4 FROM KV_CFG");
    qr_par.SQL().SetText("SELECT NOMCLI || ' ' || ULTNOM AS NOMCLI FROM KV_CLI WHERE FILCLI = :FILCLI"
                         " AND CODCLI = :CODCLI");
}

// An explicit connection wins, then the main window's, then the one of dmGeral.
TDbConnection& TdmIMPSEP::Conexao() {
    // the module is made at start-up: the main window's connection is looked up when it is used
    TDbConnection& c = conexao_ ? *conexao_ : frmMenu() ? frmMenu()->DBGeral : dmGeral().Db;
    // An open query is left on its current connection; it moves to the new one at the first call
    // made after it was closed.
    for (TDbDataSet* q : {&qr_cfg, &qr_par, &qr_ivo})
        if (q->Connection() != &c && !q->Active())
            q->SetConnection(&c);
    return c;
}

std::array<std::string, 4> TdmIMPSEP::NomesClasse() {
    Conexao();
    // Closing first makes each call read KV_CFG again, so changed class names are picked up.
    qr_cfg.Close();
    qr_cfg.Open();
    std::array<std::string, 4> nomes;
    // With no row in KV_CFG the four names stay empty strings.
    if (!qr_cfg.IsEmpty())
        for (size_t i = 0; i < 4; ++i)
            nomes[i] = qr_cfg.FieldByName("CLASS" + std::to_string(i + 1)).AsString();
    return nomes;
}

std::string TdmIMPSEP::CriaSeparacao() {
    TDbConnection& c = Conexao();
    // StartTransaction is inside the try, so a failure to begin is also returned as text instead
    // of reaching the caller as an exception.
    try {
        c.StartTransaction();
        c.ExecSQL(vendalo::BlocoProcedimentoSQL("CRIA_SEPARACAO", ""));
        c.Commit();
    } catch (const std::exception& e) {
        // When StartTransaction itself failed there is nothing to roll back, hence the test.
        if (c.InTransaction())
            c.Rollback();
        return e.what();
    }
    return {};
}

// Wrapping the union as SEP lets later conditions use result names such as DOCUME or DATTAB, which
// differ in origin between the branches. The closing WHERE is also the anchor to which
// MontaPesquisa appends its " AND" lines.
std::string TdmIMPSEP::SqlSeparacao() {
    return "SELECT * FROM (\n" + kRamoNota + "\nUNION ALL\n" + kRamoDav + "\n) SEP\n WHERE FLGEST = 'A'";
}

void TdmIMPSEP::MontaPesquisa(const TFiltrosIMPSEP& f) {
    Conexao();
    qr_ivo.Close();
    std::string sql = SqlSeparacao();
    // 3. each checked group's conditions, its values bound
    std::vector<std::pair<std::string, std::string>> valores;
    // The column name also serves as the parameter name, so a column can be used only once per
    // search: FILORC adds "AND FILORC = :FILORC". The value waits in valores, because parameters
    // can be bound only after the full text is set.
    auto condicao = [&](const char* pColuna, const std::string& pValor) {
        sql += std::string("\n   AND ") + pColuna + " = :" + pColuna;
        valores.emplace_back(pColuna, pValor);
    };
    if (f.Orcamento) {
        condicao("FILORC", Trim(f.FilOrc));
        condicao("NUMORC", Trim(f.NumOrc));
    }
    if (f.Nota) {
        condicao("FILVEN", Trim(f.FilDoc));
        condicao("SERVEN", Trim(f.SerDoc));
        condicao("ECFVEN", Trim(f.EcfDoc));
        // The number is padded with blanks on the left to six characters, the form it is compared
        // in: "123" becomes three blanks and 123. The customer code below gets the same treatment.
        condicao("DOCVEN", PreencheEsquerda(Trim(f.NumDoc), U' ', 6));
    }
    for (size_t i = 0; i < 4; ++i)
        if (f.Classe[i])
            condicao(i == 0 ? "CLASS1" : i == 1 ? "CLASS2" : i == 2 ? "CLASS3" : "CLASS4", Trim(f.CodClasse[i]));
    if (f.Departamento)
        condicao("DEPART", Trim(f.CodDepartamento));
    // An invoice row without a matching KV_IOR row has a null TIPENT, so this filter drops it.
    if (f.TipoEntrega)
        condicao("TIPENT", Trim(f.CodTipoEntrega));
    if (f.Parceiro) {
        condicao("FILCLI", Trim(f.FilPar));
        condicao("CODCLI", PreencheEsquerda(Trim(f.CodPar), U' ', 6));
    }
    // DATTAB is the sale's date and time on invoice rows and the item's DATINC on DAV rows.
    if (f.Periodo)
        sql += "\n   AND DATTAB BETWEEN :DATINI AND :DATFIM";
    sql += "\n ORDER BY DOCUME, REFPRO";
    qr_ivo.SQL().SetText(sql);
    for (const auto& [nome, valor] : valores)
        qr_ivo.ParamByName(nome).SetAsString(valor);
    if (f.Periodo) {
        // from the start date at 00:00:00 to the end date at 23:59:59
        qr_ivo.ParamByName("DATINI").SetAsDateTime(DateOf(f.DatIni));
        // A day counts as 1.0, so 86399 / 86400 adds 23:59:59 to the midnight that DateOf returns.
        qr_ivo.ParamByName("DATFIM").SetAsDateTime(DateOf(f.DatFim).Val + 86399.0 / 86400.0);
    }
}

// The code is bound as it comes, without the trimming and padding of MontaPesquisa, so the caller
// passes it in its stored form.
void TdmIMPSEP::AbreParceiro(const std::string& pFilCli, const std::string& pCodCli) {
    Conexao();
    qr_par.Close();
    qr_par.ParamByName("FILCLI").SetAsString(pFilCli);
    qr_par.ParamByName("CODCLI").SetAsString(pCodCli);
    qr_par.Open();
}

void TdmIMPSEP::FechaTudo() {
    for (TDbDataSet* q : {&qr_cfg, &qr_par, &qr_ivo})
        q->Close();
}

// The name given here is the key under which dmIMPSEP looks the module up; the two must stay
// equal.
void RegistraModuloIMPSEP() {
    GaranteModulo<TModuloDados<TdmIMPSEP>>("TdmIMPSEP");
}

TdmIMPSEP& dmIMPSEP() {
    return ModuloDados<TdmIMPSEP>("TdmIMPSEP");
}
