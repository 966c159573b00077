#pragma once

#include "platform/rtl/TDateTime.h"

#include <string>

class TDbConnection;

// What the program asks the database about itself: server time, report folders, schema owner and
// tablespaces, release number; the SQL trace switch and scratch files.

// The server's date and time; the workstation's when the server cannot be asked.
TDateTime ObtemDataHoraServidor(TDbConnection& pConexao);

// KV_CFG.RBPATH; the user's report folder (PastaRelatoriosUsuario) when it is empty or cannot be read.
std::string ObtemDiretorioRelatorios(TDbConnection& pConexao);
// The report folder of a store that names none: the program's folder under the user's data folder
// ($XDG_DATA_HOME/korvel/vendalo/relatorios/), made when missing; never the program's or the current folder.
std::string PastaRelatoriosUsuario();
// The folder of a report entry "name=sub-folder": a non-blank pCaminho as it is, else the sub-folder
// under the report folder, with a trailing delimiter. Both "\" and "/" count as delimiters.
std::string ObtemCaminhoRelatorio(TDbConnection& pConexao, const std::string& pRelatorio, const std::string& pCaminho);

// With "ALTERSYS.TXT" beside the program, asks the server for the session's SQL trace (errors ignored).
void AtivaTraceSQL(TDbConnection& pConexao);

struct TDadosDonoBanco {
    std::string Dono = "KORVEL";
    std::string Dados = "KORVEL_DATA";
    std::string Indice = "KORVEL_INDEX";
};
// Owner, data and index tablespace of the schema; the defaults when the server cannot tell, or while
// the program is closing down.
TDadosDonoBanco ObtemDadosDonoBanco(TDbConnection& pConexao);
// The schema owner, kept for the process; read again when asked or while not known.
std::string ObtemDonoBanco(TDbConnection& pConexao, bool pAtualiza);
// The kept owner forgotten, so that the next ObtemDonoBanco reads it. The program never needs it (its login reads
// the owner afresh); a test program, whose cases each have a database of their own, does.
void EsqueceDonoBanco();

// KV_IDF.RELEASE; 0 without a connected database.
int ObtemReleaseBase(TDbConnection* pConexao);
// "base " + the release number.
std::string ObtemVersaoBase(TDbConnection* pConexao);

// True when the program has a connected database to run queries on.
bool VerificaBancoSessao(TDbConnection* pConexao);

// An empty scratch file "$<number>.DB" in the temporary folder; empty text (and a message) when none
// could be made.
std::string CriaTabelaTemporaria();
