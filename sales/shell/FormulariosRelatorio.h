#pragma once

// The report mail queue's window and data module in the form registry.
void RegistraFormulariosRelatorio();
