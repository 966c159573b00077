#pragma once

class TDbConnection;

// pConexao, or the main window's DBGeral when null; "Banco de dados Geral não disponível." without a main window.
TDbConnection& ConexaoGeral(TDbConnection* pConexao);
