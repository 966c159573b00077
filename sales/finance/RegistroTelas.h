#pragma once

#include "sales/shell/ServicosTelas.h"

// Registers the financial update, the financial postings window, the renegotiation, the debts summary and the
// receivable simulation, with their data modules, with the application, which creates them at start-up, and the
// service that shows the postings of a document.
void RegistraTelasFinanceiro();
// The postings window the shell and the follow-up screens show, for the composition root.
ILancamentosFinanceiros& LancamentosFinanceiros();
