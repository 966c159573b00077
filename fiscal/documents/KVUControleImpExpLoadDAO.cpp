/*
 * Copies the rows of an open query into TControleImpExp objects and hands them to List. The
 * derived class supplies Query and its SQL; the query has to be open before CarregaLista walks it
 * from the first row to the end, reading each column by name.
 */
#include "fiscal/documents/KVUControleImpExpLoadDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"

TControleImpExpLoadDAO::TControleImpExpLoadDAO() {
    List = std::make_unique<TLista>();
}

void TControleImpExpLoadDAO::AbreQuery() {
    TListDAO<TControleImpExp>::AbreQuery();
}

void TControleImpExpLoadDAO::CarregaLista() {
    // An empty result leaves List empty. After a full walk Eof is still true, so a second call
    // adds no duplicates.
    if (Eof())
        return;
    First();
    while (!Eof()) {
        TDbQuery& q = *Query;
        auto c = std::make_unique<TControleImpExp>();
        c->SetTabela(q.FieldByName("TABELA").AsString());
        c->Importa = CampoT(q.FieldByName("IMPORT"));
        c->Exporta = CampoT(q.FieldByName("EXPORT"));
        c->Inclui = CampoT(q.FieldByName("INCLUI"));
        c->Exclui = CampoT(q.FieldByName("EXCLUI"));
        c->Altera = CampoT(q.FieldByName("ALTERA"));
        c->MantemDadosImportados = CampoT(q.FieldByName("MANTEM"));
        c->UltimaImportacao = q.FieldByName("ULTIMP").AsDateTime();
        c->UltimaExportacao = q.FieldByName("ULTEXP").AsDateTime();
        c->QuantUltimaImportacao = q.FieldByName("QTDIMP").AsLargeInt();
        c->QuantUltimaExportacao = q.FieldByName("QTDEXP").AsLargeInt();
        c->QuantTotalImportacao = q.FieldByName("TOTIMP").AsLargeInt();
        c->QuantTotalExportacao = q.FieldByName("TOTEXP").AsLargeInt();
        c->ContadorImportacao = q.FieldByName("CNTIMP").AsLargeInt();
        c->ContadorExportacao = q.FieldByName("CNTEXP").AsLargeInt();
        c->DiaLimite = q.FieldByName("DIALIM").AsInteger();
        List->Add(std::move(c));
        // Without this step the loop would add the same row without end.
        Next();
    }
}
