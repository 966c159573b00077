#pragma once

// The store's schema scripts, compiled into the library from the files of sql/.
namespace ScriptsBase {

// The version record of a store that has none, at version 0.
extern const char* const CriaBase;
// The lock and date triggers, rewritten on every migration.
extern const char* const GatilhosControle;
// Step N of the schema (1 to NumeroVersoes) is Versoes[N - 1]: one transaction block ending with its
// version update.
extern const int NumeroVersoes;
extern const char* const Versoes[];

} // namespace ScriptsBase
