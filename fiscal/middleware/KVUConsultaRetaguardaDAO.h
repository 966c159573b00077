#pragma once

#include "fiscal/middleware/KVUMiddlewareDAO.h"

// The catalogue of back-office queries that the store offers the checkout (table consultaretaguarda).
class TConsultaRetaguardaDAO : public TMiddlewareDAO {
public:
    using TMiddlewareDAO::TMiddlewareDAO;

    // Catalogue version that AtualizaConsultas records in base.bas_vercon.
    static constexpr int VersaoConsultas = 128;
    // The version a refresh records: VersaoConsultas once every row is written, 0 while a row still holds its
    // placeholder text, so that a host comparing bas_vercon with VersaoConsultas refreshes again.
    static int VersaoGravada();

    // Replaces every row with the compiled-in catalogue and records its version and the back-office
    // database version, all in one transaction block. A failure is logged and raised again.
    void AtualizaConsultas();
    // The refresh script as AtualizaConsultas runs it.
    static std::string ScriptAtualizacao();
};
