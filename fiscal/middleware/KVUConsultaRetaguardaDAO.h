#pragma once

#include "fiscal/middleware/KVUMiddlewareDAO.h"

// The catalogue of back-office queries that the store offers the checkout (table consultaretaguarda).
class TConsultaRetaguardaDAO : public TMiddlewareDAO {
public:
    using TMiddlewareDAO::TMiddlewareDAO;

    // Catalogue version that AtualizaConsultas records in base.bas_vercon. It goes up whenever the compiled-in
    // rows change, so that a store holding an older catalogue (128 held rows still to be written) refreshes.
    static constexpr int VersaoConsultas = 129;

    // Replaces every row with the compiled-in catalogue and records its version and the back-office
    // database version, all in one transaction block. A failure is logged and raised again.
    void AtualizaConsultas();
    // The refresh script as AtualizaConsultas runs it.
    static std::string ScriptAtualizacao();
};
