#pragma once

// Registers the look-up dialogs of the DAV screen and their data modules with the application.
void RegistraPesquisasDialogos();
