/*
 * Holds the data sets behind the search for additional services: the search result, its change log
 * and an in-memory row with the value range. Liga attaches the database sets to a connection, the
 * Abre methods fill the log and the range row, and Fecha closes everything. Standalone service
 * sales have a smaller module of their own that follows the same pattern.
 */
#include "sales/dialogs/KVDConsultaServicosAdicionais.h"

#include "sales/dialogs/PadraoPesquisa.h"

TdmConsultaServicosAdicionais::TdmConsultaServicosAdicionais() {
    qrDin_ConsultaSAV.Name = "qrDin_ConsultaSAV";
    qr_LogSAV.Name = "qr_LogSAV";
    qr_ValorSeguro.Name = "qr_ValorSeguro";
    qr_LogSAV.SQL().Add("SELECT LOG.FILSAV, LOG.SEQSAV, LOG.DATOPE, USU.NOMUSU, LOG.MSGLOG");
    qr_LogSAV.SQL().Add("  FROM TL_SAV LOG");
    // The outer join keeps log entries whose user is not in KV_USU; their NOMUSU is null.
    qr_LogSAV.SQL().Add("  LEFT JOIN KV_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU");
    qr_LogSAV.SQL().Add(" ORDER BY LOG.DATOPE DESC");
    qr_ValorSeguro.AddField("VALOR1", ftFloat);
    qr_ValorSeguro.AddField("VALOR2", ftFloat);
}

void TdmConsultaServicosAdicionais::Liga(TDbConnection& pConexao) {
    // qr_ValorSeguro is left out because it is a plain in-memory set whose fields are declared by
    // hand, with no connection to change.
    for (TDbDataSet* q : {&qrDin_ConsultaSAV, &qr_LogSAV})
        if (q->Connection() != &pConexao) {
            q->Close();
            q->SetConnection(&pConexao);
        }
}

// Posts a row with both bounds at 0, so the range starts from numbers rather than nulls.
void TdmConsultaServicosAdicionais::AbreValorSeguro() {
    qr_ValorSeguro.Close();
    qr_ValorSeguro.Open();
    qr_ValorSeguro.Append();
    qr_ValorSeguro.FieldByName("VALOR1").SetAsFloat(0);
    qr_ValorSeguro.FieldByName("VALOR2").SetAsFloat(0);
    qr_ValorSeguro.Post();
    for (const char* c : {"VALOR1", "VALOR2"})
        qr_ValorSeguro.FieldByName(c).SetDisplayFormat("#,##0.00");
}

void TdmConsultaServicosAdicionais::AbreLog() {
    qr_LogSAV.Close();
    // The filter is dropped before opening, so a restriction left from an earlier use does not
    // hide entries of the newly read log.
    qr_LogSAV.SetFiltered(false);
    qr_LogSAV.Open();
}

void TdmConsultaServicosAdicionais::Fecha() {
    qrDin_ConsultaSAV.Close();
    qr_LogSAV.Close();
    qr_ValorSeguro.Close();
}

TdmConsultaServicosAdicionaisAvulsos::TdmConsultaServicosAdicionaisAvulsos() {
    qrDin_ConsultaSERAVU.Name = "qrDin_ConsultaSERAVU";
}

void TdmConsultaServicosAdicionaisAvulsos::Liga(TDbConnection& pConexao) {
    if (qrDin_ConsultaSERAVU.Connection() != &pConexao) {
        qrDin_ConsultaSERAVU.Close();
        qrDin_ConsultaSERAVU.SetConnection(&pConexao);
    }
}

TdmConsultaServicosAdicionais& dmConsultaServicosAdicionais() {
    return ModuloDados<TdmConsultaServicosAdicionais>("TdmConsultaServicosAdicionais");
}

TdmConsultaServicosAdicionaisAvulsos& dmConsultaServicosAdicionaisAvulsos() {
    return ModuloDados<TdmConsultaServicosAdicionaisAvulsos>("TdmConsultaServicosAdicionaisAvulsos");
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& ColunasServicoAdicional() {
    static const std::vector<std::string> colunas = {
        "CODFIL", "SEQUEN", "DATINC", "ATU_EM", "FILPED",    "TIPPED",    "NUMPED", "NUMITE", "FILVEN", "SEQVEN",
        "NUMIVE", "CODAVU", "FILRTT", "SEQRTT", "TIPVAL",    "VALIDA",    "VALSAD", "FLGEST", "NUMSER", "NUMSEQ",
        "OBSERV", "DATINI", "DATFIM", "CODSAD", "VALSADORI", "PERSADORI", "SOMTOT", "VLRCAN", "DATCAN", "CDIMEI"};
    return colunas;
}
