#pragma once

#include "platform/data/TDbDataSet.h"

#include <QPixmap>

#include <vector>

// The hidden form of shared pictures: it fills the program's picture lists, keeps the light and dark
// pictures of the main window's frame and two queries of the report viewer. It is never shown.
class TDUMMY {
public:
    // The frame pictures of one look.
    struct TImagensLayout {
        QPixmap Esquerda, Direita, Lateral, MenuCom, MenuSem;
    };

    TDUMMY();
    ~TDUMMY();
    TDUMMY(const TDUMMY&) = delete;
    TDUMMY& operator=(const TDUMMY&) = delete;

    // Header values of printed reports (the login sets the five parameters).
    TDbDataSet IDFCFG;
    // The report viewer sets its statement at run time.
    TDbDataSet qrFiltros;
    TImagensLayout Claro, Escuro;

    std::vector<TDataSet*> DataSets() { return {&IDFCFG, &qrFiltros}; }
};

// The running instance; null before the start-up created it.
TDUMMY* DUMMY();
// Fills the 16- and 24-pixel picture lists with the program's pictures and makes the 16-pixel one the
// button list (the lists are filled once).
void CarregaImagensPrograma();
// The logo picture the program ships.
QPixmap LogoPrograma();
