#pragma once

// A session id from 0 to 999 999 998, drawn from a cryptographic random source; 0 on failure.
// Apart from the session routines so that the library's session exports, which carry their names,
// can reach it.
int SorteiaIdSessao() noexcept;
