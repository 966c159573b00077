#pragma once

// Registers the financial update, the financial postings window and its data module with the application, which
// creates them at start-up, and the service that shows the postings of a document.
void RegistraTelasFinanceiro();
