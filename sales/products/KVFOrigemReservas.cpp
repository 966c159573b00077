/*
 * Lists the documents that hold reservations of one product cell in a read-only grid. A single
 * query joins two sources, order items flagged 'R' and issued-document items with a pending
 * quantity, and drops documents dated up to a cut-off kept in KV_CFG. The constructor only sets up
 * the query and the grid; CarregaReservas binds a cell and opens it, and can be called again for
 * another cell.
 */
#include "sales/products/KVFOrigemReservas.h"

#include "platform/rtl/Exception.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QVBoxLayout>

#include <exception>

namespace {

// The customer's name: a person's with the surname.
const std::string kCliente = "CASE WHEN CLI.FLGTIP = 0 THEN CLI.NOMCLI||' '||COALESCE(CLI.ULTNOM,'') "
                             "ELSE CLI.NOMCLI END AS CLIENTE";
// The cut-off date for both halves of the query. MAX returns null when KV_CFG has no row or no
// date, and COALESCE then falls back to 01/01/1980. The halves compare with a strict >, so a
// document dated exactly at the cut-off is left out.
const std::string kIgnora = "COALESCE( (SELECT MAX(CFG.IGNORA_RESERVA) FROM KV_CFG CFG), "
                            "TO_DATE('01/01/1980','DD/MM/YYYY') )";

} // namespace

// Without a connection from the caller the query runs on the shared dmGeral() one. A connection
// passed in is used through its pointer, so it has to stay alive as long as the frame.
TfreOrigemReservas::TfreOrigemReservas(QWidget* pParent, TDbConnection* pConexao)
    : QWidget(pParent), qr_Consulta(pConexao ? pConexao : &dmGeral().Db) {
    setObjectName("freOrigemReservas");
    qr_Consulta.Name = "qr_Consulta";
    // The second SELECT matches the first by position, so a new column must go into both at the
    // same place. The branch is the one holding the reservation (FILRES), or the document's own
    // when that is null. For issued documents the quantity is QTDPEN minus QTDFUT: 10 and 4 give
    // 6, while 4 and 4 give 0 and the row is dropped. UNION ALL keeps equal rows, so two like
    // items of one document both appear. The left join keeps documents whose customer is not
    // found.
    qr_Consulta.SQL().SetText(
        "SELECT INT.CODFIL AS \"Filial\", INT.DATOPE AS \"Reservado Desde\", INT.NUMDOC AS \"Documento\",\n"
        "INT.TIPO AS \"Tipo\", INT.QTDITE AS \"Quantidade\", INT.CLIENTE AS \"Cliente\"\n"
        "FROM (SELECT COALESCE(IOR.FILRES, IOR.CODFIL) AS CODFIL, ORC.PED_EM AS DATOPE,\n"
        "CAST(ORC.CODFIL||'/'||ORC.NUMPED AS VARCHAR(40)) AS NUMDOC,\n"
        "CAST('Orçamento' AS VARCHAR(60)) AS TIPO, IOR.QTDITE, " +
        kCliente +
        "\nFROM KV_ORC ORC\n"
        "INNER JOIN KV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED\n"
        "INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT\n"
        "AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM\n"
        "LEFT OUTER JOIN KV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI\n"
        "WHERE IOR.FLGEST = 'R'\n"
        "AND IOR.FILMAT = :FILMAT AND IOR.CODMAT = :CODMAT AND IOR.CODCOR = :CODCOR AND IOR.CODTAM = :CODTAM\n"
        "AND ORC.PED_EM > " +
        kIgnora +
        "\nUNION ALL\n"
        "SELECT COALESCE(RES.FILRES, RES.CODFIL), VEN.DATHOR,\n"
        "CAST(VEN.CODFIL||'/'||VEN.CODSER||'-'||TRIM(VEN.NUMECF)||'-'||TRIM(VEN.NUMNOT) AS VARCHAR(40)),\n"
        "CAST(NAT.NATURE AS VARCHAR(60)), COALESCE(RES.QTDPEN,0)-COALESCE(RES.QTDFUT,0), " +
        kCliente +
        "\nFROM KV_IVE RES\n"
        "INNER JOIN KV_VEN VEN ON VEN.CODFIL = RES.CODFIL AND VEN.SEQUEN = RES.SEQUEN\n"
        "INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT\n"
        "INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = RES.FILMAT AND IPR.CODMAT = RES.CODMAT\n"
        "AND IPR.CODCOR = RES.CODCOR AND IPR.CODTAM = RES.CODTAM\n"
        "LEFT OUTER JOIN KV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI\n"
        "WHERE RES.LANEST = ('R')\n"
        "AND RES.SITMOV = 'N'\n"
        "AND COALESCE(RES.QTDPEN,0)-COALESCE(RES.QTDFUT,0)>0\n"
        "AND RES.FILMAT = :FILMAT AND RES.CODMAT = :CODMAT AND RES.CODCOR = :CODCOR AND RES.CODTAM = :CODTAM\n"
        "AND RES.VEN_DATHOR > " +
        kIgnora +
        ") INT\n"
        "ORDER BY INT.CODFIL, INT.DATOPE, INT.NUMDOC");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    gdReservas = new TDbGrid(this);
    gdReservas->setObjectName("gdReservas");
    gdReservas->SetDataSet(&qr_Consulta);
    gdReservas->SetReadOnly(true);
    gdReservas->SetEditing(false);
    l->addWidget(gdReservas);
}

void TfreOrigemReservas::CarregaReservas(const std::string& pFilMat, const std::string& pCodMat,
                                         const std::string& pCodCor, const std::string& pCodTam) {
    try {
        qr_Consulta.Close();
        // Each key name occurs in both halves of the union but is set by one call here.
        qr_Consulta.ParamByName("FILMAT").SetAsString(pFilMat);
        qr_Consulta.ParamByName("CODMAT").SetAsString(pCodMat);
        qr_Consulta.ParamByName("CODCOR").SetAsString(pCodCor);
        qr_Consulta.ParamByName("CODTAM").SetAsString(pCodTam);
        qr_Consulta.Open();
        gdReservas->ApplySelected();
    } catch (const std::exception& e) {
        // The query was closed before the attempt, so after a failed opening the grid does not go
        // on showing the former cell's reservations. The empty EAbort then ends the caller's event
        // without a second message.
        ExibeMensagem(std::string("Não foi possível abrir a consulta. Erro: ") + e.what(), "Erro", TTipoMensagem::Erro);
        throw EAbort("");
    }
}
