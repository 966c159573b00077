#pragma once

#include "platform/db/TDbQuery.h"
#include "platform/report/TReport.h"

#include <string>

class TDbConnection;

// The data module of the DAV print: the header, items and fiscal-document queries of one DAV and the report
// that prints them, its pipelines named CABECALHO, ITENS and DOCUMENTOS.
class TdmDAVFiscora {
public:
    TdmDAVFiscora();
    TdmDAVFiscora(const TdmDAVFiscora&) = delete;
    TdmDAVFiscora& operator=(const TdmDAVFiscora&) = delete;

    // Binds the three queries to pConexao and gives each the DAV's key.
    void Prepara(TDbConnection* pConexao, const std::string& pFilial, const std::string& pTipo,
                 const std::string& pNumero);
    void Fecha() noexcept;

    TDbQuery qrCabecalho;
    TDbQuery qrItens;
    TDbQuery qrDocumentos;
    TReport rpDAV;

    static std::string SqlCabecalho();
    static std::string SqlItens();
    static std::string SqlDocumentos();
};

// The report template of the DAV print, compiled into the library from relatorios/ImprimeDAV.rtm.
const std::string& ModeloImprimeDAV();
