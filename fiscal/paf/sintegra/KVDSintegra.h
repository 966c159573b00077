#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"

#include <string>

// The Sintegra generator's connection and queries; owned by its generator.
class TdmSintegra {
public:
    TdmSintegra();
    ~TdmSintegra();
    TdmSintegra(const TdmSintegra&) = delete;
    TdmSintegra& operator=(const TdmSintegra&) = delete;

    // Exactly "ORA" is Oracle ("server:1521:database"); any other kind PostgreSQL (port 5432, or the
    // port after a colon in pServidor).
    void Conecta(const std::string& pTipoBanco, const std::string& pUsuario, const std::string& pSenha,
                 const std::string& pDataBase, const std::string& pServidor);
    void Desconecta();
    // 0 Oracle, 1 PostgreSQL: the kind of the last Conecta.
    int TipoBanco() const { return FTipoBanco; }
    static int TipoBancoDoTexto(const std::string& pTipoBanco) { return pTipoBanco == "ORA" ? 0 : 1; }

    TDbConnection DBSintegra;
    TDbQuery oQuery;
    TDbQuery qrDinEstadoFilial;
    TDbQuery qrDinEstados;
    TDbQuery qrExpFis;
    TDbQuery qrUpdVen;
    TDbQuery qrDinFil;
    TDbQuery qrDinINI;
    TDbQuery qrDin50C;
    TDbQuery qrDin50V;
    TDbQuery qrDin53C;
    TDbQuery qrDin53V;
    TDbQuery qrDin54C;
    TDbQuery qrDin54V;
    TDbQuery qrDin60;
    TDbQuery qrDin61V;
    TDbQuery qrDin61RV;
    TDbQuery qrDin70C;
    TDbQuery qrDin74;
    TDbQuery qrDin75;
    TDbQuery qrDin88SP02;
    TDbQuery qrDin88SP03;
    TDbQuery qrDin88SP04;
    TDbQuery qrDin88STES;
    TDbQuery qrDin88STITNF;

private:
    int FTipoBanco = 1;
};
