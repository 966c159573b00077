/*
 * Finds the customer a document number belongs to, looking first among the customers and then
 * among the addresses. The search stops at the first table with a match, and the caller's two
 * strings are written only then.
 */
#include "sales/customers/KVDValidaDocumento.h"

#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"

TdmValidaDocumento::TdmValidaDocumento(TDbConnection* pConexao) : qr_docume(pConexao ? pConexao : &dmGeral().Db) {
    qr_docume.Name = "qr_docume";
}

bool TdmValidaDocumento::LocalizaDocumento(const std::string& pDocumento, std::string& pFilial, std::string& pCodigo) {
    for (const char* tabela : {"KV_CLI", "KV_END"}) {
        qr_docume.Close();
        // With several matches the ORDER BY makes the choice repeatable: the lowest FILCLI, and
        // within it the lowest CODCLI.
        qr_docume.SQL().SetText(std::string("SELECT FILCLI, CODCLI FROM ") + tabela +
                                " WHERE NUMDOC = :NUMDOC ORDER BY FILCLI, CODCLI");
        qr_docume.ParamByName("NUMDOC").SetAsString(pDocumento);
        qr_docume.Open();
        if (!qr_docume.IsEmpty()) {
            qr_docume.First();
            pFilial = qr_docume.FieldByName("FILCLI").AsString();
            pCodigo = qr_docume.FieldByName("CODCLI").AsString();
            return true;
        }
    }
    return false;
}

void RegistraModuloValidaDocumento() {
    GaranteModulo<TModuloDados<TdmValidaDocumento>>("TdmValidaDocumento");
}

TdmValidaDocumento& dmValidaDocumento() {
    return ModuloDados<TdmValidaDocumento>("TdmValidaDocumento");
}
