#pragma once

#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <libpq-fe.h>

// Block P of the register file from 20 000 signed price rows of one price table, against its floor: the same
// statements through raw libpq plus the same row checks run one after another on one thread.
namespace blocop {

// Loads and signs the price rows into the database of the run; false when they are not all there.
bool Prepara(korvel::test::DaoTestDatabase& pBanco);
// The generator and the raw connection the two benchmarks use.
void Usa(TRegistrosFiscora* pGerador, PGconn* pRaw);
// Prints the ratio of the block to its floor with its limit (1.5).
void Relata(const korvel::test::RatioReporter& pRelator);

} // namespace blocop
