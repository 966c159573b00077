// The label rows and their print.
#include "sales/products/KVFETQPR.h"

void TfrmEtiquetasProd::F4Linha() {}

void TfrmEtiquetasProd::btImprimeClick(QObject*) {}
