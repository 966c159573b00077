#pragma once

#include "platform/data/TDbDataSet.h"

#include <QWidget>

#include <string>

class QCheckBox;
class QGroupBox;
class QSplitter;
class TDbGrid;

// The lot frame of the product searches: the active lots of one product cell with their total balance and, for
// the lot under the cursor, its balance and reservation per branch and sub-stock. Both queries only read.
class TfreLotes : public QWidget {
public:
    explicit TfreLotes(QWidget* pParent = nullptr);

    // Fills the frame for a product cell. An error is shown and ends the caller's event silently (EAbort).
    void AbreLotes(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                   const std::string& CODTAM);
    // Reopens qr_SaldoLote for the lot under the cursor.
    void AbreSaldoLote();
    void GridLotesRowChanged();
    // Hides (ticked) or shows again the lots whose total balance is 0 or below, on the client.
    void ck_SomenteSaldoPositivoClick();

    TDbDataSet qr_Lote, qr_SaldoLote;
    QGroupBox *gbLotes, *gbSaldo;
    TDbGrid *GridLotes, *GridSaldo;
    QCheckBox* ck_SomenteSaldoPositivo;
    QSplitter* Splitter;
};
