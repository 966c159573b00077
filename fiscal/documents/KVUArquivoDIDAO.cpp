/*
 * Loads one row of KV_LOI by branch and sequence into a new TArquivoDI that the caller owns.
 */
#include "fiscal/documents/KVUArquivoDIDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"

std::unique_ptr<TArquivoDI> TArquivoDIDAO::carregaArquivoDI(const std::string& pCodfil, const std::string& pSequen) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT codfil, sequen, datinc, xmldoc, md5xml, arqxml");
        sql.Add("  FROM KV_LOI WHERE codfil = :CODFIL AND sequen = :SEQUEN");
        sql.SetParam("CODFIL", pCodfil);
        sql.SetParam("SEQUEN", pSequen);
    });
    if (q->IsEmpty())
        return nullptr;
    // The object's key is built from the arguments, while Codfil and Sequen below come from the
    // row, so the key keeps the caller's spelling even if the database returns the columns padded.
    auto arq = std::make_unique<TArquivoDI>(TArquivoDIHelper::GetChave(pCodfil, pSequen));
    arq->Codfil = q->FieldByName("codfil").AsString();
    arq->Sequen = q->FieldByName("sequen").AsString();
    arq->Datinc = q->FieldByName("datinc").AsDateTime();
    arq->XmlDoc = q->FieldByName("xmldoc").AsString();
    arq->Md5Xml = q->FieldByName("md5xml").AsString();
    arq->ArqXml = q->FieldByName("arqxml").AsString();
    return arq;
}
