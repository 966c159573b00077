#include "sales/products/KVFLCGRA.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"

bool TfrmAchaGra::ObtemPKGrade(const std::string& pReferencia, std::string& FILMAT, std::string& CODMAT,
                               std::string& CODCOR, std::string& CODTAM) {
    if (Trim(pReferencia).empty())
        return false;
    TDbDataSet qrBuscas(&dmGeral().Db);
    qrBuscas.SQL().SetText("SELECT FILMAT,CODMAT,CODCOR,CODTAM\nFROM KV_GRA\nWHERE REFPRO = :REFPRO");
    qrBuscas.ParamByName("REFPRO").SetAsString(pReferencia);
    qrBuscas.Open();
    const bool achou = !qrBuscas.IsEmpty();
    if (achou) {
        FILMAT = qrBuscas.FieldByName("FILMAT").AsString();
        CODMAT = qrBuscas.FieldByName("CODMAT").AsString();
        CODCOR = qrBuscas.FieldByName("CODCOR").AsString();
        CODTAM = qrBuscas.FieldByName("CODTAM").AsString();
    }
    qrBuscas.Close();
    return achou;
}
