#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

class TDbConnection;

// The data module of the document validation: the customer a document belongs to.
class TdmValidaDocumento {
public:
    explicit TdmValidaDocumento(TDbConnection* pConexao = nullptr);

    TDbDataSet qr_docume;
    // FILCLI and CODCLI of the first customer whose KV_CLI.NUMDOC is the document, else of the first address
    // (KV_END.NUMDOC); false when neither has it.
    bool LocalizaDocumento(const std::string& pDocumento, std::string& pFilial, std::string& pCodigo);

    std::vector<TDataSet*> DataSets() { return {&qr_docume}; }
};

TdmValidaDocumento& dmValidaDocumento();
void RegistraModuloValidaDocumento();
