#pragma once

// What loading the fiscal library sets up, in its units' order: the library's identity, the key
// files of the row signatures beside the host program, the version record, the middleware object,
// its client's password source and its printing locks; then, as the library's entry does, the
// levelled log is silenced. Opens no database and reads no settings.
void IniciaBibliotecaFiscora();
