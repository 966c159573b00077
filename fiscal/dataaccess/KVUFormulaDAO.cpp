#include "fiscal/dataaccess/KVUFormulaDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUFormula.h"

std::unique_ptr<TFormula> TFormulaDAO::GetFormula(const std::string& pChave) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT QRYCHV, QRYDES, QRYATI, QRYEXP FROM KV_QRY WHERE QRYCHV = :QRYCHV");
        sql.SetParam("QRYCHV", pChave);
    });
    if (q->IsEmpty())
        return nullptr;
    auto f = std::make_unique<TFormula>();
    f->Chave = q->FieldByName("QRYCHV").AsString();
    f->Descricao = q->FieldByName("QRYDES").AsString();
    f->Ativa = SameText(q->FieldByName("QRYATI").AsString(), "T");
    f->Conteudo = q->FieldByName("QRYEXP").AsString();
    return f;
}
