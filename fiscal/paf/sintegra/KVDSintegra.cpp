/*
 * Opens and closes the one database connection that the generator's queries share. Conecta first
 * closes what an earlier call left open, notes the database kind and then connects; the destructor
 * goes through Desconecta as well.
 */
#include "fiscal/paf/sintegra/KVDSintegra.h"

#include "shared/db/KVUHelperConexaoUni.h"

// Each query is given the address of DBSintegra, which is declared before them and so is
// constructed first and destroyed last.
TdmSintegra::TdmSintegra()
    : oQuery(&DBSintegra), qrDinEstadoFilial(&DBSintegra), qrDinEstados(&DBSintegra), qrExpFis(&DBSintegra),
      qrUpdVen(&DBSintegra), qrDinFil(&DBSintegra), qrDinINI(&DBSintegra), qrDin50C(&DBSintegra), qrDin50V(&DBSintegra),
      qrDin53C(&DBSintegra), qrDin53V(&DBSintegra), qrDin54C(&DBSintegra), qrDin54V(&DBSintegra), qrDin60(&DBSintegra),
      qrDin61V(&DBSintegra), qrDin61RV(&DBSintegra), qrDin70C(&DBSintegra), qrDin74(&DBSintegra), qrDin75(&DBSintegra),
      qrDin88SP02(&DBSintegra), qrDin88SP03(&DBSintegra), qrDin88SP04(&DBSintegra), qrDin88STES(&DBSintegra),
      qrDin88STITNF(&DBSintegra) {}

TdmSintegra::~TdmSintegra() {
    Desconecta();
}

void TdmSintegra::Conecta(const std::string& pTipoBanco, const std::string& pUsuario, const std::string& pSenha,
                          const std::string& pDataBase, const std::string& pServidor) {
    Desconecta();
    FTipoBanco = TipoBancoDoTexto(pTipoBanco);
    // The connection speaks UTF-8; the file is converted to Windows-1252 as it is written.
    THelperConexaoUni::ConectaPassandoDados(DBSintegra, FTipoBanco, pServidor, pDataBase, pUsuario, pSenha);
}

void TdmSintegra::Desconecta() {
    // The query closes before the connection it runs on.
    oQuery.Close();
    DBSintegra.Close();
}
