#pragma once

#include "platform/data/TDbDataSet.h"

#include <QWidget>

#include <string>

class TDbConnection;
class TDbGrid;

// The documents that hold reservations of a grade cell: DAV items in reservation and issued-document items still
// to deliver, by branch, date and document.
class TfreOrigemReservas : public QWidget {
public:
    explicit TfreOrigemReservas(QWidget* pParent = nullptr, TDbConnection* pConexao = nullptr);

    // An error is shown and logged, and the load stops silently.
    void CarregaReservas(const std::string& pFilMat, const std::string& pCodMat, const std::string& pCodCor,
                         const std::string& pCodTam);

    TDbDataSet qr_Consulta;
    TDbGrid* gdReservas;
};
