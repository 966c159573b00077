/*
 * Builds a chart report from two data sets: a one-row header made here and DimGrafico from the
 * caller's data module. The constructor binds connection, query and template but leaves the header
 * closed, so PreencheRotulos has to run before the labels have data. The module is kept by pointer
 * and must outlive the report.
 */
#include "sales/customers/KVRHIPARFIN.h"

#include "platform/data/TField.h"
#include "platform/db/TDbParam.h"
#include "platform/report/ReportTemplate.h"
#include "sales/customers/KVDHIPAR.h"
#include "sales/customers/KVFRBUSH.h"

#include <initializer_list>

TfrmGraficoHiparFin::TfrmGraficoHiparFin(TdmHistParc& pDados) {
    Name = "frmGraficoHiparFin";
    QuickRep1.Name = "QuickRep1";
    Cabecalho.SetConnection(&pDados.Conexao());
    // Selecting bare parameters from DUAL yields exactly one row; the casts give each its type and
    // width.
    Cabecalho.SQL().SetText(
        "SELECT CAST(:NOME AS VARCHAR(200)) AS NOME, CAST(:ENDERECO AS VARCHAR(300)) AS ENDERECO, "
        "CAST(:NUMDOC AS VARCHAR(20)) AS NUMDOC, CAST(:TELEFONE AS VARCHAR(40)) AS TELEFONE, "
        "CAST(:NOMEMP AS VARCHAR(200)) AS NOMEMP, CAST(:VERSAO AS VARCHAR(60)) AS VERSAO FROM DUAL");
    QuickRep1.AddDataSet("plCabecalho", Cabecalho);
    QuickRep1.AddDataSet("plGrafico", pDados.DimGrafico);
    QuickRep1.SetTemplate(ParseReportTemplate(ModeloGraficoHiparFin(), "GraficoHiparFin.rtm"));
    RegistraRelatorio(QuickRep1);
    dados_ = &pDados;
}

void TfrmGraficoHiparFin::PreencheRotulos(const std::string& pVersao) {
    TDataSet& h = dados_->DimHistorico;
    auto campo = [&h](const char* pNome) {
        // A closed or empty data set or a missing field gives an empty label instead of an error.
        TField* f = h.Active() && !h.IsEmpty() ? h.FindField(pNome) : nullptr;
        return f ? f->AsString() : std::string();
    };
    std::string endereco;
    // Empty parts are skipped with their separator: "Rua A", "10", "", "Casa 2" gives "Rua A - 10
    // - Casa 2".
    for (const char* c : {"ENDERE", "NUMERO", "BAIRRO", "COMPLE"})
        if (const std::string v = campo(c); !v.empty())
            endereco += (endereco.empty() ? "" : " - ") + v;
    // Closed first so that Open runs the query again with the new values.
    Cabecalho.Close();
    Cabecalho.ParamByName("NOME").SetAsString(campo("NOME"));
    Cabecalho.ParamByName("ENDERECO").SetAsString(endereco);
    Cabecalho.ParamByName("NUMDOC").SetAsString(campo("NUMDOC"));
    Cabecalho.ParamByName("TELEFONE").SetAsString(campo("TELEFONE"));
    Cabecalho.ParamByName("NOMEMP").SetAsString(campo("NOMEMP"));
    Cabecalho.ParamByName("VERSAO").SetAsString("Korvel - " + pVersao);
    Cabecalho.Open();
}
