#pragma once

// The store's version record.
class TBase {
public:
    int Versao = 0;                   // bas_verbas, the schema version
    int VersaoConsultaRetaguarda = 0; // bas_vercon
    int VersaoBaseSistema = 0;        // bas_verbassis
};
