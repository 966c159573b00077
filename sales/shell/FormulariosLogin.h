#pragma once

class TfrmMenu;

// The login, its password change and their data module in the form registry.
void RegistraFormulariosLogin();
// The main window's command of the voluntary password change.
void LigaComandosLogin(TfrmMenu& pMenu);
